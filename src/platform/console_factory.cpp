#include "platform/factories.h"
#include "platform/headless_console.h"

namespace platform {

std::unique_ptr<Console> MakeConsole() { return std::make_unique<HeadlessConsole>(); }

}  // namespace platform
