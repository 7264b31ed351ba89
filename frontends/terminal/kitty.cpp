/*
 * Builds the escape strings that show and remove a picture, and decides whether to ask the
 * terminal about them. Pixels become RGB, then a zlib stream if compression succeeds, then base64,
 * then a run of escape sequences. Nothing is written or remembered here: the caller sends the
 * strings and keeps the id that ties a deletion to its picture.
 */
#include "frontends/terminal/kitty.h"

#include <libdeflate.h>

#include <memory>
#include <string_view>

namespace frontends {

using display::IndexedImage;
using display::ToRgb;

namespace {

constexpr std::size_t kChunk = 4096;  // base64 bytes per escape sequence, the protocol's limit

std::string Base64(const unsigned char* data, std::size_t size) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  for (std::size_t i = 0; i < size; i += 3) {
    // Missing bytes of the last group count as zero and their digits become '=': 4 input bytes
    // give 8 characters, the last two "==".
    const unsigned v =
        (data[i] << 16) | (i + 1 < size ? data[i + 1] << 8 : 0) | (i + 2 < size ? data[i + 2] : 0);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < size ? kDigits[(v >> 6) & 63] : '=';
    out += i + 2 < size ? kDigits[v & 63] : '=';
  }
  return out;
}

}  // namespace

std::string EncodeKittyImage(const IndexedImage& image, int id) {
  const std::vector<std::uint8_t> rgb = ToRgb(image);
  // A zlib stream at the fastest level: a picture goes out with every changed frame.
  const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
      libdeflate_alloc_compressor(1), &libdeflate_free_compressor);
  std::string payload;
  std::string format = "f=24";
  std::size_t packed_size = 0;
  std::vector<unsigned char> packed;
  if (compressor != nullptr) {
    packed.resize(libdeflate_zlib_compress_bound(compressor.get(), rgb.size()));
    packed_size = libdeflate_zlib_compress(compressor.get(), rgb.data(), rgb.size(), packed.data(),
                                           packed.size());
  }
  // Zero means no compressor or a failed compression; the raw RGB then goes out without "o=z".
  if (packed_size != 0) {
    payload = Base64(packed.data(), packed_size);
    format += ",o=z";
  } else {
    payload = Base64(rgb.data(), rgb.size());
  }
  std::string out;
  const std::string_view data(payload);
  // 4096 is a multiple of 4, so no base64 group is split between chunks. A 5000-character payload
  // goes as 4096 with m=1, then 904 with m=0; an empty one still gets one sequence.
  for (std::size_t at = 0; at < data.size() || at == 0; at += kChunk) {
    const bool last = at + kChunk >= data.size();
    out += "\x1b_G";
    if (at == 0) {
      out += "a=T,q=2,C=1," + format + ",s=" + std::to_string(image.width) +
             ",v=" + std::to_string(image.height) + ",i=" + std::to_string(id) + ",p=1,";
    }
    out += last ? "m=0;" : "m=1;";
    out += data.substr(at, kChunk);
    out += "\x1b\\";
  }
  return out;
}

bool AsksForKittyImages(std::string_view term, const char* tmux) {
  const bool multiplexed =
      (tmux != nullptr && *tmux != '\0') || term.starts_with("screen") || term.starts_with("tmux");
  return !multiplexed;
}

std::string DeleteKittyImage(int id) {
  return "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(id) + "\x1b\\";
}

}  // namespace frontends
