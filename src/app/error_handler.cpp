// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/error_handler.h"

namespace vemko {

void ErrorHandler::Handle(int code) {
  last_code = code;
  if (ErrorExpected) {
    // One Expect covers one error: Succeeded reads the cleared flag as failure, and a second error
    // would be shown.
    ErrorExpected = false;
    return;
  }
  ++shown_count;
  Shown([&] {
    console_.PrintText(" Error Number");
    console_.PrintNumber(code, true);
  });
}

void ErrorHandler::Tell(std::string_view line) {
  ++shown_count;
  Shown([&] { console_.PrintText(line, true); });
}

void ErrorHandler::Shown(const std::function<void()>& write) {
  if (!restore_after_key) {
    write();
    console_.WaitKey();
    return;
  }
  // A full copy taken before write, whose line end may scroll the rows; the cursor is put back
  // separately.
  Screen before = console_.screen();
  const int row = console_.raw_row(), column = console_.CurrentColumn();
  write();
  console_.WaitKey();
  console_.screen() = before;
  console_.Locate(row, column);
}

}  // namespace vemko
