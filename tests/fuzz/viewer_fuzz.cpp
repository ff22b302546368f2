// SPDX-License-Identifier: GPL-3.0-or-later
// Any file shown by the viewer okuma (encyclopedia texts, reports): the
// lines hold no line breaks, a slice is never wider than asked, and paging
// through the whole text in every direction stays inside it.
#include <cstdlib>
#include <string>

#include "fuzz_machine.h"
#include "okuma/pager.h"

namespace {

std::string Ext(char scan) { return std::string(1, '\0') + scan; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vemko;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  ViewText text(bytes);
  if (text.line_count() > size + 1) std::abort();
  for (size_t i = 0; i < text.line_count() && i < 2000; ++i) {
    std::string line = text.Line(i);
    if (line.find('\n') != std::string::npos || line.size() > text.widest()) std::abort();
    if (text.Slice(i, 3, 10).size() > 10) std::abort();
  }

  App& app = fuzz::FreshApp();
  Pager pager(app.con, "12.bak", ViewText(bytes));
  pager.Draw();
  const std::string keys[] = {Ext('O'), Ext('Q'), Ext('M'), Ext('M'), Ext('I'), Ext('P'),
                              Ext('H'), Ext('K'), Ext('G'), Ext('Q'), Ext('M'), "x"};
  for (const std::string& key : keys) {
    if (!pager.HandleKey(key)) std::abort();
    if (pager.top() < 0 || pager.left() < 0) std::abort();
    if (text.line_count() > 0 && static_cast<size_t>(pager.top()) >= text.line_count() + 1) std::abort();
  }
  if (pager.HandleKey("\x1b")) std::abort();
  return 0;
}
