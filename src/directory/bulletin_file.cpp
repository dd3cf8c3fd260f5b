#include "directory/bulletin_file.h"

#include <sys/stat.h>

#include <filesystem>

#include "core/run_time_error.h"

namespace directory {
namespace {

const std::string& CheckedFileName(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos)
        throw core::RunTimeError(core::kBadFileName, path);
    return path;
}

// Whether two paths name one place though neither exists yet.
bool SamePlace(const std::string& one, const std::string& other) {
    std::error_code error;
    // Made absolute first: of a relative path none of which exists, weakly_canonical keeps it relative.
    auto first = std::filesystem::weakly_canonical(std::filesystem::absolute(one, error), error);
    if (error) return false;
    auto second = std::filesystem::weakly_canonical(std::filesystem::absolute(other, error), error);
    return !error && first == second;
}

}  // namespace

void CheckBulletinPath(const std::string& path, const std::vector<FileInUse>& filesInUse) {
    CheckedFileName(path);
    try {
        FileToWrite walked(path);
    } catch (const WriteRefused&) {
        throw;
    } catch (const core::RunTimeError&) {
        // A missing folder and the like fail the write itself, in its turn.
    }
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

void BulletinFile::complete() {
    writeOut();
    file_.complete();
}

void BulletinFile::replaceOld() { file_.replaceOld(); }

}  // namespace directory
