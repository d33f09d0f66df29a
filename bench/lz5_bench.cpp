// The LZ5 decoder against its floor: decoding a 640 x 480 sprite of a figure (outlines, shading,
// transparent surroundings) against a plain copy of the 307,200 bytes it decodes to. Target:
// BM_Lz5Decode at most 8 x BM_Memcpy640x480. And the encoder against the decoder, on the same
// figure: BM_Lz5Encode at most 25 x BM_Lz5Decode.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "archive/lz5.h"
#include "archive/sprite_decoder.h"
#include "support/sprite_writer.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

void BM_Lz5Decode(benchmark::State& state) {
  const std::vector<std::uint8_t> pixels = tessaly::testing::FigurePixels(kWidth, kHeight);
  const std::vector<std::uint8_t> data = *tessaly::EncodeLz5(pixels);
  tessaly::DecodedSprite sprite;
  for (auto _ : state) {
    if (tessaly::DecodeSprite(4, data, kWidth, kHeight, sprite)) state.SkipWithError("refused");
    benchmark::DoNotOptimize(sprite.cells.data());
  }
  if (sprite.cells != pixels) state.SkipWithError("decoded other pixels");
  state.counters["data_bytes"] = static_cast<double>(data.size());
}
BENCHMARK(BM_Lz5Decode)->Unit(benchmark::kMicrosecond);

// The same figure and the figure turned half round, decoded in turn: a sprite decoded right after
// another, as a selection or an export decodes it. Decoding one sprite over and over lets the
// processor learn the course of its packets, which a decoding of another sprite does not find.
void BM_Lz5DecodeInTurn(benchmark::State& state) {
  const std::vector<std::uint8_t> pixels = tessaly::testing::FigurePixels(kWidth, kHeight);
  const std::vector<std::uint8_t> turned(pixels.rbegin(), pixels.rend());
  const std::vector<std::uint8_t> data[] = {*tessaly::EncodeLz5(pixels),
                                            *tessaly::EncodeLz5(turned)};
  tessaly::DecodedSprite sprite;
  std::size_t k = 0;
  for (auto _ : state) {
    k = 1 - k;
    if (tessaly::DecodeSprite(4, data[k], kWidth, kHeight, sprite)) state.SkipWithError("refused");
    benchmark::DoNotOptimize(sprite.cells.data());
  }
  if (sprite.cells != (k == 0 ? pixels : turned)) state.SkipWithError("decoded other pixels");
}
BENCHMARK(BM_Lz5DecodeInTurn)->Unit(benchmark::kMicrosecond);

void BM_Lz5Encode(benchmark::State& state) {
  const std::vector<std::uint8_t> pixels = tessaly::testing::FigurePixels(kWidth, kHeight);
  std::optional<std::vector<std::uint8_t>> data;
  for (auto _ : state) {
    data = tessaly::EncodeLz5(pixels);
    benchmark::DoNotOptimize(data->data());
  }
  state.counters["data_bytes"] = static_cast<double>(data->size());
}
BENCHMARK(BM_Lz5Encode)->Unit(benchmark::kMicrosecond);

void BM_Memcpy640x480(benchmark::State& state) {
  const std::vector<std::uint8_t> from = tessaly::testing::FigurePixels(kWidth, kHeight);
  std::vector<std::uint8_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memcpy640x480)->Unit(benchmark::kMicrosecond);

}  // namespace
