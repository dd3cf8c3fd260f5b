#include "directory/bulletin_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core/run_time_error.h"

namespace directory {
namespace {

[[noreturn]] void Fail(const std::string& path, int error) {
    throw core::RunTimeError(core::FailureNumberForErrno(error), path);
}

int CreateExclusive(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

// A bulletin that a sysop linked into the BBS's own folders is rewritten where the link points,
// so the link stays.
std::string ThroughLinks(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char* target = ::realpath(path.c_str(), nullptr);
    if (!target) return path;
    std::string resolved(target);
    std::free(target);
    return resolved;
}

}  // namespace

BulletinFile::BulletinFile(std::string path) : path_(std::move(path)) {
    if (path_.empty() || path_.find('\0') != std::string::npos)
        throw core::RunTimeError(core::kBadFileName, path_);
    path_ = ThroughLinks(path_);
    struct stat old {};
    bool exists = ::stat(path_.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        // A device or a pipe (/dev/null, a FIFO a script reads) cannot be replaced by renaming:
        // it is written in place, as it is. Nobody waiting on a pipe is no reason to wait.
        inPlace_ = true;
        descriptor_ = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
        if (descriptor_ < 0) Fail(path_, errno);
        ::fcntl(descriptor_, F_SETFL, ::fcntl(descriptor_, F_GETFL) & ~O_NONBLOCK);
        return;
    }
    // Each bulletin of this door has a temporary name of its own, even when both paths are one.
    static int made = 0;
    temporaryPath_ = path_ + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(made++);
    descriptor_ = CreateExclusive(temporaryPath_);
    if (descriptor_ < 0 && errno == EEXIST) {
        // Left by an earlier door that had our process number and died mid-export: no living
        // process writes it.
        ::unlink(temporaryPath_.c_str());
        descriptor_ = CreateExclusive(temporaryPath_);
    }
    if (descriptor_ < 0) Fail(path_, errno);
    temporaryExists_ = true;
    // The new bulletin keeps the permissions the sysop gave the old one.
    if (exists) ::fchmod(descriptor_, old.st_mode & 07777);
}

BulletinFile::~BulletinFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
    if (temporaryExists_) ::unlink(temporaryPath_.c_str());
}

void BulletinFile::writeLine(std::string_view line) {
    text_.append(line);
    text_.append("\r\n");
}

void BulletinFile::complete() {
    std::size_t done = 0;
    while (done < text_.size()) {
        ssize_t put = ::write(descriptor_, text_.data() + done, text_.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) Fail(path_, errno);
        if (put == 0) Fail(path_, ENOSPC);
        done += static_cast<std::size_t>(put);
    }
    if (!inPlace_ && ::fsync(descriptor_) != 0) Fail(path_, errno);
    int descriptor = descriptor_;
    descriptor_ = -1;
    if (::close(descriptor) != 0) Fail(path_, errno);
}

void BulletinFile::replaceOld() {
    if (inPlace_) return;
    if (::rename(temporaryPath_.c_str(), path_.c_str()) != 0) Fail(path_, errno);
    temporaryExists_ = false;
}

}  // namespace directory
