#pragma once
namespace core { struct Door; }

namespace sysop {

// Binds the sysop's hot keys to their handlers and has the console trap them; chat only with a
// caller on the line.
void ArmHotKeys(core::Door& door);

}  // namespace sysop
