#pragma once
// The two bulletins of the directory, plain and ANSI, as the BBS shows them to every caller. A
// call's way out writes them, and so does the sysop's export: the same bytes either way.
#include <exception>
#include <string>
#include <vector>

#include "directory/bulletin_file.h"
#include "directory/directory_file.h"
#include "directory/html_page.h"

namespace directory {

struct BulletinPaths {
    std::string plain;
    std::string ansi;
};

// Writes the first 9 entries of the open directory (none without one) into both bulletins. Both
// are written out before either replaces its old one, and nothing is written before both paths are
// found fit: neither may be the directory file or one of `otherFilesInUse`. The entries written.
int WriteBulletins(DirectoryFile* directory, const BulletinPaths& paths, std::vector<FileInUse> otherFilesInUse);

// What became of a web page written with the bulletins.
struct PageWritten {
    int entries = 0;               // the entries on the page
    std::exception_ptr failure;    // why the page is not written (a RunTimeError or SystemError), or null
};

// WriteBulletins, and the web page of the same entries (see WriteHtmlPage) with `pageOptions` to `pagePath` beside
// them, so that the disk writes the three files together and the page's folder is synced once. The
// bulletins are put in place whatever becomes of the page; a page that cannot be written leaves its
// old copy and tells why in `page`. The entries written into the bulletins.
int WriteBulletinsAndPage(DirectoryFile* directory, const BulletinPaths& paths, std::vector<FileInUse> otherFilesInUse,
                          const std::string& pagePath, const PageOptions& pageOptions, PageWritten& page);

}  // namespace directory
