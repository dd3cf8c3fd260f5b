#pragma once
// A bulletin that the BBS shows to every caller: written whole into a temporary file beside it and
// put in its place at once, so that nobody sees half a bulletin and a failed export keeps the old.
#include <string>
#include <string_view>

namespace directory {

class BulletinFile {
public:
    // Creates the temporary file "<path>.tmp<pid>.<n>" in the bulletin's directory; a path that
    // names a device or a pipe is written in place instead.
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
