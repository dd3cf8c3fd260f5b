#include "directory/bulletin_file.h"

#include <strings.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "core/run_time_error.h"

namespace directory {
namespace {

const std::string& CheckedFileName(const std::string& path) {
    // A NUL inside the path would cut it short at c_str(), and the system would then look at a
    // different name.
    if (path.empty() || path.find('\0') != std::string::npos)
        throw core::RunTimeError(core::kBadFileName, path);
    return path;
}

bool SameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// The error log is door.ERR in the working directory, however a path names it: by another path
// or a link, by the file itself (a hard link), or in another case of its name, which on a folder
// that ignores case is the log all the same.
bool IsTheErrorLog(const std::string& path, const std::optional<FileToWrite>& walked) {
    struct stat log {}, named {};
    if (::stat(core::kErrorLogName, &log) == 0 && ::stat(path.c_str(), &named) == 0 && SameFile(log, named))
        return true;
    struct stat folder {}, here {};
    return walked && ::strcasecmp(walked->name().c_str(), core::kErrorLogName) == 0 &&
           ::fstat(walked->folder(), &folder) == 0 && ::stat(".", &here) == 0 && SameFile(folder, here);
}

// Whether two paths name one place though neither exists yet.
bool SamePlace(const std::string& one, const std::string& other) {
    std::error_code error;
    // Made absolute first: of a relative path none of which exists, weakly_canonical keeps it relative.
    auto first = std::filesystem::weakly_canonical(std::filesystem::absolute(one, error), error);
    // A path that cannot be resolved counts as a different place.
    if (error) return false;
    auto second = std::filesystem::weakly_canonical(std::filesystem::absolute(other, error), error);
    return !error && first == second;
}

}  // namespace

void CheckBulletinPath(const std::string& path, const std::vector<FileInUse>& filesInUse) {
    CheckedFileName(path);
    std::optional<FileToWrite> walked;
    try {
        walked.emplace(path);
    } catch (const WriteRefused&) {
        throw;
    } catch (const core::RunTimeError&) {
        // A missing folder and the like fail the write itself, in its turn.
    }
    if (IsTheErrorLog(path, walked))
        throw core::RunTimeError(core::kFileAlreadyOpen, path + " is the error log " + core::kErrorLogName);
    struct stat bulletin {};
    bool exists = ::stat(path.c_str(), &bulletin) == 0;
    for (const FileInUse& file : filesInUse) {
        struct stat used {};
        if (file.path.empty()) continue;
        bool same = false;
        if (::stat(file.path.c_str(), &used) == 0) {
            same = exists && used.st_dev == bulletin.st_dev && used.st_ino == bulletin.st_ino;
        } else {
            same = !exists && SamePlace(path, file.path);
        }
        if (same) throw core::RunTimeError(core::kFileAlreadyOpen, path + " is " + file.what + " " + file.path);
    }
    if (exists && S_ISREG(bulletin.st_mode) && IsReadOnly(path, bulletin))
        throw core::RunTimeError(core::kPermissionDenied, path + " is read-only");
}

// The name is checked before file_ is constructed with it, so a bad one throws first.
BulletinFile::BulletinFile(const std::string& path) : file_(CheckedFileName(path)) {}

void BulletinFile::writeLine(std::string_view line) {
    text_.append(line);
    text_.append("\r\n");
}

void BulletinFile::writeLine(std::initializer_list<std::string_view> pieces) {
    for (std::string_view piece : pieces) text_.append(piece);
    text_.append("\r\n");
}

void BulletinFile::writeOut() { file_.write(text_); }

// Writes the gathered text itself, so no writeOut() is needed before it.
void BulletinFile::complete() {
    writeOut();
    file_.complete();
}

void BulletinFile::replaceOld() { file_.replaceOld(); }

}  // namespace directory
