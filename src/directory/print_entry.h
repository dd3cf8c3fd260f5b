#pragma once
// The four-line block in which the listing and the searches show an entry.
namespace core { struct Door; }

namespace directory {

// Prints currentEntry, every field at its full width so that the columns line up.
void PrintEntry(core::Door& door);

}  // namespace directory
