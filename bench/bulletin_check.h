#pragma once
// Whether a bulletin file's bytes are whole: its three header lines, then whole four-line entries
// at their fixed widths, every line ended by CR LF.
#include <string>

namespace bench {

enum class BulletinKind { Plain, Ansi };

// The number of entries in a whole bulletin, or -1 when it is not whole.
int WholeBulletinEntries(const std::string& bytes, BulletinKind kind);

}  // namespace bench
