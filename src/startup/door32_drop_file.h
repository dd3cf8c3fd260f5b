#pragma once
// The DOOR32.SYS drop file that today's hosts write for 32-bit doors, and the caller's line it
// names: a descriptor the host hands over, or the port's own line.

#include <cstddef>

namespace core { struct Door; }

namespace startup {

// The lines DOOR32.SYS has, and the line of each field the door uses.
constexpr int kDoor32Lines = 11;
constexpr int kDoor32CommType = 1;
constexpr int kDoor32CommHandle = 2;
constexpr int kDoor32Rate = 3;
constexpr int kDoor32RealName = 6;
constexpr int kDoor32Alias = 7;
constexpr int kDoor32MinutesLeft = 9;
constexpr int kDoor32Emulation = 10;
constexpr int kDoor32Node = 11;

// Whether the configuration's host type selects the DOOR32.SYS layout.
bool IsDoor32Host(const core::Door& door);

// Fills the caller's fields from the DOOR32.SYS lines already in dropFileLines (`lineCount` of
// them), closes the descriptors the host left open but the line, and opens the caller's line.
void ReadDoor32DropFile(core::Door& door, std::size_t lineCount);

}  // namespace startup
