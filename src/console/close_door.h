#pragma once
// The orderly goodbye: the closing lines for the caller and the sysop, then the last step.
namespace core { struct Door; }

namespace console {

[[noreturn]] void CloseDoor(core::Door& door);

}  // namespace console
