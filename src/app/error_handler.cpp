#include "app/error_handler.h"

namespace vemko {

void ErrorHandler::Handle(int code) {
  last_code = code;
  if (ErrorExpected) {
    ErrorExpected = false;
    return;
  }
  ++shown_count;
  console_.PrintText(" Error Number");
  console_.PrintNumber(code, true);
  console_.WaitKey();
}

}  // namespace vemko
