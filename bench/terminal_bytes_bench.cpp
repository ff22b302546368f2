// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes written to the terminal for one key in the test grid (the cursor
// bar moves one line), by colour mode, against the least needed to repaint
// only the cells that changed. Counters: "bytes" per key as written,
// "min_bytes" per key by the model below and "x_min" their ratio;
// "glyph_bytes" the changed cells' UTF-8 alone (no moves, no colours) and
// "x_glyphs".
//
// The model of the least, a terminal of its own that lives across the keys:
// each run of changed cells on a row is reached with the shortest single
// cursor sequence from where the cursor stands (none when it is there
// already), each change of attribute between changed cells costs one SGR
// holding only the parts that changed, each changed cell its glyph, and a
// visible cursor is put back with the shortest move. Unchanged cells are
// never rewritten, so a writer that rewrites a few of them where that is
// shorter than a move can come out just below the model.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_machine.h"
#include "identify/identification.h"
#include "system/codepage.h"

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
    case ColorMode::kMono: return 0;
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

// Columns and rows of a cursor sequence without its count when it is 1.
size_t CountLength(int n) { return n == 1 ? 0 : Digits(n); }

size_t MoveLength(int from_row, int from_col, int row, int col) {
  if (from_row == row && from_col == col) return 0;
  size_t best = 3 + (row == 1 && col == 1 ? 0 : Digits(row) + (col > 1 ? 1 + Digits(col) : 0));
  if (from_row > 0 && from_row == row) {
    best = std::min(best, 3 + Digits(col));                             // CHA
    best = std::min(best, 3 + CountLength(std::abs(col - from_col)));  // CUF, CUB
  } else if (from_col > 0 && from_col == col) {
    best = std::min(best, 3 + Digits(row));                             // VPA
    best = std::min(best, 3 + CountLength(std::abs(row - from_row)));  // CUU, CUD
  }
  return best;
}

struct Least {
  size_t bytes = 0, glyphs = 0;
};

// The model's terminal: its attribute, cursor and cursor visibility.
struct LeastTerminal {
  int attr = -1;
  int row = -1, col = -1;
  int shown = -1;

  Least Frame(const Screen& before, const Screen& after, const CursorInfo& cursor, ColorMode mode) {
    Least least;
    for (int r = 1; r <= after.rows(); ++r) {
      for (int c = 1; c <= Screen::kColumns; ++c) {
        const Cell& cell = after.at(r, c);
        if (cell == before.at(r, c)) continue;
        least.bytes += MoveLength(row, col, r, c);
        least.bytes += SgrLength(mode, attr, cell.attr);
        attr = cell.attr;
        std::string glyph;
        AppendGlyphUtf8(glyph, cell.ch);
        least.glyphs += glyph.size();
        row = r;
        col = c < Screen::kColumns ? c + 1 : -1;  // at the margin: unknown
        if (col < 0) row = -1;
      }
    }
    if (cursor.visible) {
      least.bytes += MoveLength(row, col, cursor.row, cursor.column);
      row = cursor.row;
      col = cursor.column;
    }
    if (shown != (cursor.visible ? 1 : 0)) least.bytes += 6;  // CSI ? 25 h or l
    shown = cursor.visible ? 1 : 0;
    least.bytes += least.glyphs;
    return least;
  }
};

// Passes the frames on and keeps the cursor of the last one.
class CursorKeeper : public Display {
 public:
  explicit CursorKeeper(Display& inner) : inner_(inner) {}
  void Present(const Screen& screen, const CursorInfo& cursor) override {
    cursor_ = cursor;
    inner_.Present(screen, cursor);
  }
  void Bell() override { inner_.Bell(); }
  void Suspend() override { inner_.Suspend(); }
  void Resume() override { inner_.Resume(); }
  const CursorInfo& cursor() const { return cursor_; }

 private:
  Display& inner_;
  CursorInfo cursor_;
};

void BM_GridKeyBytes(benchmark::State& state) {
  const auto mode = static_cast<ColorMode>(state.range(0));
  TempDir dir;
  WriteDatabase(450);
  size_t bytes = 0, least = 0, glyphs = 0, keys = 0;
  for (auto _ : state) {
    NullTerminal terminal(mode);
    CursorKeeper display(terminal.display);
    BenchKeys script;
    SilentSink sink;
    QuietRunner runner;
    NoPrinter printer;
    Persistent persistent;
    Console console(display, script, sink);
    Machine machine{console, runner, printer, persistent};
    for (int k = 0; k < kKeys; ++k)
      script.keys.push_back(keys::Extended(k % 2 == 0 ? keys::kDown : keys::kUp));
    Screen before;
    LeastTerminal model;
    size_t written = 0;
    script.on_wait = [&](int taken) {
      const Screen& now = console.screen();
      size_t total = terminal.display.bytes_written();
      // The first frame paints the whole screen: the model takes it too,
      // from a screen unlike any, but it is not counted.
      Screen unlike = now;
      for (auto& cell : unlike.cells()) cell.attr ^= 0xFF;
      Least l = model.Frame(taken > 0 ? before : unlike, now, display.cursor(), mode);
      if (taken > 0) {
        bytes += total - written;
        least += l.bytes;
        glyphs += l.glyphs;
        ++keys;
      }
      before = now;
      written = total;
    };
    App app(machine);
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
