#pragma once
// The four-line block in which the listing and the searches show an entry.
namespace startup { struct Door; }

namespace directory {

// Prints currentEntry, every field at its full width so that the columns line up.
void PrintEntry(startup::Door& door);

}  // namespace directory
