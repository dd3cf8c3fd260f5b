#pragma once
// A file that readers must only ever see whole: the new contents are written into a temporary file
// beside it and put in its place at once by a rename, so that a failed write keeps the old file.
#include <sys/stat.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "directory/file_to_write.h"

namespace directory {

// Whether the sysop made the file read-only. Root may write any file, so for root a file without a
// single write bit is read-only all the same, as the DOS read-only attribute made it.
bool IsReadOnly(const std::string& path, const struct stat& info);
// A regular file at `path` that the sysop made read-only is error 70, "PATH is read-only", before
// anything is done to it; a missing file or anything else is left to the step that opens it.
void RefuseReadOnly(const std::string& path);

// Removes the temporary files of the replacements being written now; for a signal handler that
// ends the process (it only unlinks).
void RemoveTemporaryFilesNow();

class ReplacementFile {
public:
    // Creates the temporary file "<name>.tmp<pid>.<n>" in the file's folder, after removing those
    // of this file whose process is gone. The folder is reached as FileToWrite reaches it, every
    // symbolic link on the way checked (another user's link, or one in a folder others may write, is
    // 70); a path that is a symbolic link is replaced where the link points, so the link stays; a
    // path that names a character device or a pipe (a printer, /dev/null) is written in place
    // instead, a block device is 70. A missing folder is 76; a folder that may not be written, 70.
    explicit ReplacementFile(const std::string& path);
    // Unless the new file was put in place, the temporary file goes.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Writes the bytes after those written so far.
    void write(std::string_view bytes);
    // Lets the disk start writing what was written so far, without waiting for it.
    void startWriting();
    // Writes the whole contents out to the disk and closes the temporary file.
    void complete();
    // Puts the completed file in place of the old one, which keeps its permissions and, where the
    // system lets it, its owner.
    void replaceOld();

    // The steps of replaceOld(), for files put in place together: the rename alone, then the sync
    // of each of their folders, once for all of them, that makes the renames last (a null is skipped).
    void putInPlace();
    static void SyncFoldersOf(std::initializer_list<const ReplacementFile*> files);
    // The path that is replaced: the given one, or where its links point.
    const std::string& path() const { return path_; }

private:
    FileToWrite place_;
    std::string path_;
    std::string temporaryName_;  // in the folder
    int descriptor_ = -1;
    bool temporaryExists_ = false;
    bool inPlace_ = false;
    bool renamed_ = false;  // put in place by a rename
};

}  // namespace directory
