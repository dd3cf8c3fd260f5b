#pragma once
// The two bulletins of the directory, plain and ANSI, as the BBS shows them to every caller. A
// call's way out writes them, and so does the sysop's export: the same bytes either way.
#include <string>
#include <vector>

#include "directory/bulletin_file.h"
#include "directory/directory_file.h"

namespace directory {

struct BulletinPaths {
    std::string plain;
    std::string ansi;
};

// Writes the first 9 entries of the open directory (none without one) into both bulletins. Both
// are written out before either replaces its old one, and nothing is written before both paths are
// found fit: neither may be the directory file or one of `otherFilesInUse`. The entries written.
int WriteBulletins(DirectoryFile* directory, const BulletinPaths& paths, std::vector<FileInUse> otherFilesInUse);

}  // namespace directory
