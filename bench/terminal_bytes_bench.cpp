// Bytes written to the terminal for one key in the test grid (the cursor
// bar moves one line), by colour mode, against the least needed to repaint
// only the cells that changed. Counters: "bytes" per key as written,
// "min_bytes" per key by the model below and "x_min" their ratio;
// "glyph_bytes" the changed cells' UTF-8 alone and "x_glyphs".
//
// The model of the least: each run of changed cells on a row is reached
// with one cursor position sequence (its shortest form), each change of
// attribute between changed cells costs one SGR holding only the parts that
// changed, and each changed cell its glyph.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_machine.h"
#include "identify/identification.h"
#include "platform/codepage.h"

namespace vemko::bench {
namespace {

constexpr int kKeys = 40;

size_t Digits(int n) { return std::to_string(n).size(); }

size_t ColourLength(ColorMode mode, int colour) {
  switch (mode) {
    case ColorMode::kDirect: {
      unsigned rgb = VgaRgb(colour);
      return 5 + Digits(static_cast<int>(rgb >> 16)) + 1 + Digits(static_cast<int>(rgb >> 8 & 255)) +
             1 + Digits(static_cast<int>(rgb & 255));
    }
    case ColorMode::k256: return 5 + Digits(Nearest256(colour));
    case ColorMode::kAnsi16: return 2;
  }
  return 0;
}

size_t SgrLength(ColorMode mode, int from, uint8_t to) {
  std::vector<size_t> parts;
  if (from < 0 || (from & 0x80) != (to & 0x80)) parts.push_back((to & 0x80) ? 1 : 2);
  if (from < 0 || (from & 15) != (to & 15)) parts.push_back(ColourLength(mode, to & 15));
  if (from < 0 || (from >> 4 & 7) != (to >> 4 & 7)) parts.push_back(ColourLength(mode, to >> 4 & 7));
  if (parts.empty()) return 0;
  size_t length = 3 + parts.size() - 1;
  for (size_t p : parts) length += p;
  return length;
}

struct Least {
  size_t bytes = 0, glyphs = 0;
};

Least LeastBytes(const Screen& before, const Screen& after, ColorMode mode) {
  Least least;
  int attr = -1;
  for (int r = 1; r <= after.rows(); ++r) {
    bool in_run = false;
    for (int c = 1; c <= Screen::kColumns; ++c) {
      const Cell& cell = after.at(r, c);
      if (cell == before.at(r, c)) {
        in_run = false;
        continue;
      }
      if (!in_run) least.bytes += 3 + Digits(r) + (c > 1 ? 1 + Digits(c) : 0);
      in_run = true;
      least.bytes += SgrLength(mode, attr, cell.attr);
      attr = cell.attr;
      std::string glyph;
      AppendGlyphUtf8(glyph, cell.ch);
      least.glyphs += glyph.size();
    }
  }
  least.bytes += least.glyphs;
  return least;
}

void BM_GridKeyBytes(benchmark::State& state) {
  const auto mode = static_cast<ColorMode>(state.range(0));
  TempDir dir;
  WriteDatabase(450);
  size_t bytes = 0, least = 0, glyphs = 0, keys = 0;
  for (auto _ : state) {
    BenchMachine m(mode);
    for (int k = 0; k < kKeys; ++k)
      m.keys.keys.push_back(keys::Extended(k % 2 == 0 ? keys::kDown : keys::kUp));
    Screen before;
    size_t written = 0;
    m.keys.on_wait = [&](int taken) {
      const Screen& now = m.console.screen();
      size_t total = m.terminal.display.bytes_written();
      if (taken > 0) {
        Least l = LeastBytes(before, now, mode);
        bytes += total - written;
        least += l.bytes;
        glyphs += l.glyphs;
        ++keys;
      }
      before = now;
      written = total;
    };
    App app(m.machine);
    try {
      RunIdentification(app);
    } catch (const RunEnded&) {
    }
  }
  double per_key = static_cast<double>(bytes) / static_cast<double>(keys);
  state.counters["bytes"] = per_key;
  state.counters["min_bytes"] = static_cast<double>(least) / static_cast<double>(keys);
  state.counters["glyph_bytes"] = static_cast<double>(glyphs) / static_cast<double>(keys);
  state.counters["x_min"] = static_cast<double>(bytes) / static_cast<double>(least);
  state.counters["x_glyphs"] = static_cast<double>(bytes) / static_cast<double>(glyphs);
}

// Arguments: 0 the 16 ANSI colours, 1 the 256-colour palette, 2 direct colour.
BENCHMARK(BM_GridKeyBytes)
    ->Arg(static_cast<int>(ColorMode::kAnsi16))
    ->Arg(static_cast<int>(ColorMode::k256))
    ->Arg(static_cast<int>(ColorMode::kDirect))
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vemko::bench
