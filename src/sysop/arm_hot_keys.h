#pragma once
// The one hot-key table (key, handler, whether it needs a caller) and ArmHotKeys.
namespace core { struct Door; }

namespace sysop {

// Binds the sysop's hot keys to their handlers and has the console trap them; chat only with a
// caller on the line. They are looked at while the caller's line keeps the door's output waiting, too.
void ArmHotKeys(core::Door& door);

}  // namespace sysop
