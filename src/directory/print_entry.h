#pragma once
// The four-line block in which the listing and the searches show an entry.
#include "directory/directory_entry.h"

namespace core { struct Door; }

namespace directory {

// Prints the entry, every field at its full width so that the columns line up.
void PrintEntry(core::Door& door, const DirectoryEntry& entry);

}  // namespace directory
