#include "platform/factories.h"
#include "platform/interactive_shell.h"

namespace platform {

std::unique_ptr<Shell> MakeShell(Console& console) { return std::make_unique<InteractiveShell>(console); }

}  // namespace platform
