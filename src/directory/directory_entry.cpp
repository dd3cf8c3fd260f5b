/*
 * Overwrites one field within a record and leaves the other fields' bytes alone.
 */
#include "directory/directory_entry.h"

#include <algorithm>

namespace directory {

void SetField(DirectoryEntry& entry, Field field, std::string_view text) {
    FieldLayout l = LayoutOf(field);
    std::size_t kept = std::min(text.size(), l.width);
    std::copy_n(text.begin(), kept, entry.bytes.begin() + static_cast<std::ptrdiff_t>(l.offset));
    // Blanks out what a longer old value left: "300" over "2400" becomes "300 ".
    std::fill_n(entry.bytes.begin() + static_cast<std::ptrdiff_t>(l.offset + kept), l.width - kept, ' ');
}

}  // namespace directory
