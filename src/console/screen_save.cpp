// SPDX-License-Identifier: GPL-3.0-or-later
// "scr.scr": a 7-byte header (FDh, segment B800h, offset 0, count 4000)
// and the 2000 cells of the text screen.
#include <string>

#include "console/console.h"
#include "system/files.h"

namespace vemko {

// Writes the first 2000 cells of the screen to a file as character and attribute pairs and reads
// such a file back into the cells in memory, without calling Flush.
void Console::SaveScreen() {
  std::string data = {'\xFD', '\x00', '\xB8', '\x00', '\x00', '\xA0', '\x0F'};
  for (int i = 0; i < 2000; ++i) {
    // A 30-row screen has 2400 cells, so its last 5 rows are not saved.
    Cell cell = i < static_cast<int>(screen_.cells().size()) ? screen_.cells()[i] : Cell{' ', 0};
    data += static_cast<char>(cell.ch);
    data += static_cast<char>(cell.attr);
  }
  if (int err = WriteFileAtomic("scr.scr", data); err != 0) Raise(err);
}

void Console::RestoreScreen() {
  std::string data;
  int err = ReadWholeFile("scr.scr", &data);
  if (err == 53) {
    Raise(53);
    return;
  }
  if (err != 0 || data.size() < 7) {
    Raise(54);
    return;
  }
  // Low byte first: A0h, 0Fh gives 0FA0h = 4000 bytes, two per cell.
  size_t count = static_cast<uint8_t>(data[5]) | (static_cast<uint8_t>(data[6]) << 8);
  // A file cut short is reported, yet the bytes it has are still restored.
  if (count > data.size() - 7) {
    Raise(54);
    count = data.size() - 7;
  }
  auto& cells = screen_.cells();
  for (size_t i = 0; i < count && i / 2 < cells.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(data[7 + i]);
    if (i % 2 == 0)
      cells[i / 2].ch = b;
    else
      cells[i / 2].attr = b;
  }
}

}  // namespace vemko
