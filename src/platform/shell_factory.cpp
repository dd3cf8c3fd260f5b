/*
 * Hands callers an InteractiveShell over their console, owned through the Shell interface.
 */
#include "platform/terminal/interactive_shell.h"
#include "platform/factories.h"

namespace platform {

std::unique_ptr<Shell> MakeShell(Console& console) { return std::make_unique<InteractiveShell>(console); }

}  // namespace platform
