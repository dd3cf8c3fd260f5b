#pragma once
namespace startup { struct Door; }

namespace sysop {

// Binds the sysop's hot keys to their handlers; F7 only with a caller on the line. They are looked
// at while the caller's line keeps the door's output waiting, too.
void ArmHotKeys(startup::Door& door);

}  // namespace sysop
