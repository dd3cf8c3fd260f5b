#pragma once
// The directory as a web page for the board's site: one self-contained HTML5 document in UTF-8,
// coloured as the ANSI bulletin, every field's text escaped, telnet addresses in the notes as
// telnet:// links. Written beside its old copy and renamed into place, as the bulletins are.
#include <string>
#include <vector>

#include "directory/bulletin_file.h"
#include "directory/directory_entry.h"
#include "directory/directory_file.h"

namespace directory {

// The page of the entries, in their order.
std::string HtmlPageOf(const std::vector<DirectoryEntry>& entries);

// Writes the page of the entries calls show (none without a directory) to `path`, refused as a
// bulletin path is refused, and never over the directory file or one of `otherFilesInUse`. The
// entries written.
int WriteHtmlPage(DirectoryFile* directory, const std::string& path, std::vector<FileInUse> otherFilesInUse);

}  // namespace directory
