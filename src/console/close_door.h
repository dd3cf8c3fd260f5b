#pragma once
// The orderly goodbye: the closing lines for the caller and the sysop, then the last step.
#include "core/call_ending.h"

namespace core { struct Door; }

namespace console {

[[noreturn]] void CloseDoor(core::Door& door, core::CallEnding reason);

}  // namespace console
