#pragma once

#include <functional>
#include <string>

#include "display/image/picture.h"
#include "display/result.h"
#include "system/files.h"

namespace display {

// Writes the picture to `file` as an 8-bit RGB PNG, each pixel a square of `scale` x `scale`
// pixels; the file is still to be committed. A failure names the file and the reason.
Status WritePng(OutputFile& file, const IndexedImage& image, int scale = 1);

// Writes the picture as a PNG file of that name, which replaces an older one only once it is
// complete (see OutputFile). A failure names the file and the reason, in Spanish.
Status WritePng(const std::string& path, const IndexedImage& image, int scale = 1);

// Writes the picture as a PNG file under the first of name(1), name(2), ... that no file has yet,
// all in one folder, never replacing one; the name it took.
Result<std::string> WriteNewPng(const std::function<std::string(int)>& name,
                                const IndexedImage& image);

// Reads an 8-bit RGB PNG back into palette indices; a pixel of another colour fails. For tests
// and tools that compare pictures.
Result<IndexedImage> ReadPng(const std::string& path);

}  // namespace display
