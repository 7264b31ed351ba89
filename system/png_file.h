#pragma once

#include <string>

#include "display/image/picture.h"

namespace display {

// Writes the picture as an 8-bit RGB PNG. Returns an empty string on success, else what failed.
std::string WritePng(const std::string& path, const IndexedImage& image);

// Reads an 8-bit RGB PNG back into palette indices; pixels of another colour fail. For tests and
// tools that compare pictures. Returns an empty string on success.
std::string ReadPng(const std::string& path, IndexedImage& image);

}  // namespace display
