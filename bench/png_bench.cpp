// The first screen's picture encoded as the program saves it (time and bytes), beside its rows
// compressed by each level of libdeflate and of zlib: the figures its compression was chosen by.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/image/picture.h"
#include "display/services.h"
#include "system/png_file.h"
#include "tests/support/session.h"

namespace {

// The bytes of a PNG besides its compressed rows: the signature, IHDR, PLTE of 16 colours, one
// IDAT's length, type and CRC, and IEND.
constexpr double kPngFrame = 8 + 25 + 60 + 12 + 12;

display::IndexedImage FirstScreen() {
  testing_support::RunSession();
  return display::RenderScreen(display::services().screen);
}

void EncodePng(benchmark::State& state, int scale) {
  const display::IndexedImage image = FirstScreen();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const display::Result<std::string> png = sys::EncodePng(image, scale, "bench.png");
    if (!png) {
      state.SkipWithError(png.failure().message.c_str());
      break;
    }
    bytes = png->size();
    benchmark::DoNotOptimize(png->data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// The rows compressed alone, a new compressor each time as the writer does; the counter is the
// file's bytes such a PNG would have.
void Libdeflate(benchmark::State& state, int level) {
  const std::vector<std::uint8_t> rows = sys::PngRows(FirstScreen(), 1);
  std::vector<std::uint8_t> out(rows.size() * 2 + 1024);
  std::size_t bytes = 0;
  for (auto _ : state) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    bytes = libdeflate_zlib_compress(compressor, rows.data(), rows.size(), out.data(), out.size());
    libdeflate_free_compressor(compressor);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes) + kPngFrame;
}

void Zlib(benchmark::State& state, int level) {
  const std::vector<std::uint8_t> rows = sys::PngRows(FirstScreen(), 1);
  std::vector<std::uint8_t> out(compressBound(static_cast<uLong>(rows.size())));
  uLongf bytes = 0;
  for (auto _ : state) {
    bytes = static_cast<uLongf>(out.size());
    compress2(out.data(), &bytes, rows.data(), static_cast<uLong>(rows.size()), level);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes) + kPngFrame;
}

BENCHMARK_CAPTURE(EncodePng, first_screen, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(EncodePng, first_screen_scale_2, 2)->Unit(benchmark::kMicrosecond);
// Every level of each, named so that they sort in order: EncodePng/rows/libdeflate/07.
const bool kLevels = [] {
  const auto name = [](const std::string& library, int level) {
    return "EncodePng/rows/" + library + "/" + (level < 10 ? "0" : "") + std::to_string(level);
  };
  for (int level = 1; level <= 12; ++level) {
    benchmark::RegisterBenchmark(name("libdeflate", level).c_str(), Libdeflate, level);
  }
  for (int level = 1; level <= 9; ++level) {
    benchmark::RegisterBenchmark(name("zlib", level).c_str(), Zlib, level);
  }
  return true;
}();

}  // namespace
