// Stub: replaced by the CUPS printer.
#include "platform/printer.h"

namespace vemko {
namespace {
class NoPrinter : public Printer {
 public:
  bool Ready() override { return false; }
  bool Print(const std::string&, std::string*) override { return false; }
};
}  // namespace
std::unique_ptr<Printer> MakePrinter() { return std::make_unique<NoPrinter>(); }
}  // namespace vemko
