#pragma once

#include <string>

#include "display/image/picture.h"
#include "display/result.h"

namespace display {

// Writes the picture as an 8-bit RGB PNG. A failure names the file and the reason, in Spanish.
Status WritePng(const std::string& path, const IndexedImage& image);

// Reads an 8-bit RGB PNG back into palette indices; a pixel of another colour fails. For tests
// and tools that compare pictures.
Result<IndexedImage> ReadPng(const std::string& path);

}  // namespace display
