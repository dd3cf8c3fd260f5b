#pragma once
// A bulletin that the BBS shows to every caller: written whole into a temporary file beside it and
// put in its place at once, so that nobody sees half a bulletin and a failed export keeps the old.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "directory/replacement_file.h"

namespace directory {

// A file the call reads, which no bulletin may be written over: the directory, the configuration
// file, the drop file.
struct FileInUse {
    std::string path;
    std::string what;  // how the failure names it, such as "the directory file"
};

// Refuses a bulletin path before anything is written: one that is no file name (64), one through a
// symbolic link that may not be followed or onto a block device (70, see FileToWrite), one that is
// a file in use or the error log door.ERR under any name or link (55; the log in any case of its
// name too), or a bulletin that is read-only (70). A path that does
// not exist yet is not read-only, and is a file in use only when one of those does not exist yet
// either and has the same path.
void CheckBulletinPath(const std::string& path, const std::vector<FileInUse>& filesInUse);

class BulletinFile {
public:
    // Creates the bulletin's replacement beside it (see ReplacementFile); an empty path is 64.
    explicit BulletinFile(const std::string& path);

    // Makes room for a text of this many bytes at once.
    void reserve(std::size_t bytes) { text_.reserve(bytes); }
    // One line, ended by CR LF.
    void writeLine(std::string_view line);
    // One line of these pieces, ended by CR LF: nothing is put together on the way.
    void writeLine(std::initializer_list<std::string_view> pieces);
    // Writes the whole text out to the disk and closes the temporary file.
    void complete();
    // Puts the completed bulletin in place of the old one.
    void replaceOld();
    // The steps of complete(), for a bulletin written out with other files: its text into the
    // temporary file, then the file itself.
    void writeOut();
    ReplacementFile& replacement() { return file_; }

private:
    ReplacementFile file_;
    std::string text_;
};

}  // namespace directory
