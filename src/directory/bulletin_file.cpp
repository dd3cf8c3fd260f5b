#include "directory/bulletin_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "failure/run_time_error.h"

namespace directory {
namespace {

[[noreturn]] void Fail(const std::string& path, int error) {
    throw failure::RunTimeError(failure::FailureNumberForErrno(error), path);
}

int CreateExclusive(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

}  // namespace

BulletinFile::BulletinFile(std::string path) : path_(std::move(path)) {
    if (path_.empty() || path_.find('\0') != std::string::npos)
        throw failure::RunTimeError(failure::kBadFileName, path_);
    temporaryPath_ = path_ + ".tmp" + std::to_string(::getpid());
    descriptor_ = CreateExclusive(temporaryPath_);
    if (descriptor_ < 0 && errno == EEXIST) {
        // Left by an earlier door that had our process number and died mid-export: no living
        // process writes it.
        ::unlink(temporaryPath_.c_str());
        descriptor_ = CreateExclusive(temporaryPath_);
    }
    if (descriptor_ < 0) Fail(path_, errno);
    temporaryExists_ = true;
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
    if (::fsync(descriptor_) != 0) Fail(path_, errno);
    int descriptor = descriptor_;
    descriptor_ = -1;
    if (::close(descriptor) != 0) Fail(path_, errno);
}

void BulletinFile::replaceOld() {
    if (::rename(temporaryPath_.c_str(), path_.c_str()) != 0) Fail(path_, errno);
    temporaryExists_ = false;
}

}  // namespace directory
