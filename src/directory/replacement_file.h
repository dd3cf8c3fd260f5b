#pragma once
// A file that readers must only ever see whole: the new contents are written into a temporary file
// beside it and put in its place at once by a rename, so that a failed write keeps the old file.
#include <sys/stat.h>

#include <string>
#include <string_view>

namespace directory {

// Whether the sysop made the file read-only. Root may write any file, so for root a file without a
// single write bit is read-only all the same, as the DOS read-only attribute made it.
bool IsReadOnly(const std::string& path, const struct stat& info);

class ReplacementFile {
public:
    // Creates the temporary file "<path>.tmp<pid>.<n>" in the file's folder, after removing those
    // of this file whose process is gone. A path that is a symbolic link is replaced where the link
    // points, so the link stays; a path that names a device or a pipe is written in place instead.
    // A missing folder is 76.
    explicit ReplacementFile(std::string path);
    // Unless the new file was put in place, the temporary file goes.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Writes the bytes after those written so far.
    void write(std::string_view bytes);
    // Writes the whole contents out to the disk and closes the temporary file.
    void complete();
    // Puts the completed file in place of the old one, which keeps its permissions and, where the
    // system lets it, its owner.
    void replaceOld();
    // The path that is replaced: the given one, or where its link points.
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string temporaryPath_;
    int descriptor_ = -1;
    bool temporaryExists_ = false;
    bool inPlace_ = false;
};

}  // namespace directory
