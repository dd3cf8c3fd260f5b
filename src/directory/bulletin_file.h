#pragma once
// A bulletin that the BBS shows to every caller: written whole into a temporary file beside it and
// put in its place at once, so that nobody sees half a bulletin and a failed export keeps the old.
#include <string>
#include <string_view>
#include <vector>

namespace directory {

// A file the call reads, which no bulletin may be written over: the directory, the configuration
// file, the drop file.
struct FileInUse {
    std::string path;
    std::string what;  // how the failure names it, such as "the directory file"
};

// Refuses a bulletin path before anything is written: one that is no file name (64), one that is
// a file in use under any name or link (55), or a bulletin that is read-only (70). A path that does
// not exist yet is no file in use and not read-only.
void CheckBulletinPath(const std::string& path, const std::vector<FileInUse>& filesInUse);

class BulletinFile {
public:
    // Creates the temporary file "<path>.tmp<pid>.<n>" in the bulletin's directory, after removing
    // those of this bulletin whose door is gone; a path that names a device or a pipe is written in
    // place instead. A missing folder is 76.
    explicit BulletinFile(std::string path);
    // Unless the bulletin was put in place, the temporary file goes.
    ~BulletinFile();
    BulletinFile(const BulletinFile&) = delete;
    BulletinFile& operator=(const BulletinFile&) = delete;

    // One line, ended by CR LF.
    void writeLine(std::string_view line);
    // Writes the whole text out to the disk and closes the temporary file.
    void complete();
    // Puts the completed bulletin in place of the old one.
    void replaceOld();

private:
    std::string path_;
    std::string temporaryPath_;
    std::string text_;
    int descriptor_ = -1;
    bool temporaryExists_ = false;
    bool inPlace_ = false;
};

}  // namespace directory
