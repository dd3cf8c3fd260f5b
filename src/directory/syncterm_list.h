#pragma once
// The directory's telnet boards as a SyncTERM dialing directory (the INI format of its syncterm.lst,
// which other BBS clients import too): a section named after each board, with its ConnectionType,
// Address, Port and a Comment. And such a list read back, for --import.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "directory/bulletin_file.h"
#include "directory/directory_entry.h"
#include "directory/directory_file.h"

namespace directory {

// The list of the entries with a telnet address, in their order, in UTF-8: a section name made
// unique ("Name (2)") and without brackets; `written` (seconds since 1970) in its first comment.
std::string SyncTermListOf(const std::vector<DirectoryEntry>& entries, std::int64_t written);

// Writes the list of the entries calls show to `path` beside and renamed, refused as a bulletin
// path is refused; never over the directory file or one of `otherFilesInUse`. The boards written.
int WriteSyncTermList(DirectoryFile* directory, const std::string& path, std::vector<FileInUse> otherFilesInUse,
                      std::int64_t written);

// One section of a dialing directory as written, in UTF-8.
struct DialingEntry {
    std::string name;
    std::string connectionType;  // as written; empty when the section names none
    std::string address;
    std::optional<std::uint16_t> port;
    bool portWritten = false;    // a Port= line, even one that is no port
    std::string comment;
};

// Whether the bytes are such a list: its first line that is not blank nor a comment is a "[name]"
// section (which a JSON array's first line never is).
bool IsDialingDirectory(std::string_view bytes);
// The sections in order; lines outside a section and keys it does not know are passed over.
std::vector<DialingEntry> ReadDialingDirectory(std::string_view bytes);

}  // namespace directory
