#include "directory/replacement_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/run_time_error.h"
#include "directory/directory_file.h"

namespace directory {
namespace {

[[noreturn]] void Fail(const std::string& path, int error) {
    core::RunTimeError failure(core::FailureNumberForErrno(error), path);
    failure.path = path;
    failure.systemError = error;
    throw failure;
}

// The number a name of ours holds: digits alone, as std::to_string writes them.
std::optional<long> NumberIn(std::string_view digits) {
    long number = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size() || number < 0) return std::nullopt;
    if (std::to_string(number) != digits) return std::nullopt;  // a sign or leading zeros
    return number;
}

// The process that wrote the temporary file "<stem><pid>.<n>", or nothing when the name is not one.
std::optional<pid_t> WriterOf(std::string_view name, std::string_view stem) {
    if (name.substr(0, stem.size()) != stem) return std::nullopt;
    name.remove_prefix(stem.size());
    std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    std::optional<long> pid = NumberIn(name.substr(0, dot));
    if (!pid || *pid == 0 || *pid != static_cast<pid_t>(*pid) || !NumberIn(name.substr(dot + 1))) return std::nullopt;
    return static_cast<pid_t>(*pid);
}

// A process killed in the middle of a replacement leaves its temporary file behind. Those of the
// file `name` in the folder whose process no longer runs go; a living process's are being written.
void RemoveLeftTemporaryFiles(int folder, const std::string& name) {
    std::string stem = name + ".tmp";
    int readable = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readable < 0) return;
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(readable), ::closedir);
    if (!listing) {
        ::close(readable);
        return;
    }
    while (const dirent* entry = ::readdir(listing.get())) {
        std::optional<pid_t> writer = WriterOf(entry->d_name, stem);
        if (!writer || ::kill(*writer, 0) == 0 || errno != ESRCH) continue;
        struct stat info {};
        if (::fstatat(::dirfd(listing.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode))
            ::unlinkat(::dirfd(listing.get()), entry->d_name, 0);
    }
}

int CreateExclusive(int folder, const std::string& name) {
    return ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

[[noreturn]] void Refuse(const std::string& path, const std::string& reason) {
    core::RunTimeError failure(core::kPermissionDenied, path + " " + reason);
    failure.path = path;
    throw failure;
}

// Temporary files being written now, for a signal that ends the process before they are renamed
// or removed: each its folder's descriptor and its name there. A fixed table of fixed names, so a
// signal handler may read it.
constexpr std::size_t kMostTemporaryFiles = 4;
constexpr std::size_t kLongestTemporaryName = 256;
struct TemporarySlot {
    volatile sig_atomic_t used = 0;
    int folder = -1;
    char name[kLongestTemporaryName] = {};
};
TemporarySlot temporarySlots[kMostTemporaryFiles];

void NoteTemporary(int folder, const std::string& name) {
    if (name.size() >= kLongestTemporaryName) return;
    for (TemporarySlot& slot : temporarySlots) {
        if (slot.used) continue;
        slot.folder = folder;
        name.copy(slot.name, name.size());
        slot.name[name.size()] = '\0';
        slot.used = 1;
        return;
    }
}

void ForgetTemporary(int folder, const std::string& name) {
    for (TemporarySlot& slot : temporarySlots)
        if (slot.used && slot.folder == folder && name == slot.name) slot.used = 0;
}

}  // namespace

void RemoveTemporaryFilesNow() {
    for (TemporarySlot& slot : temporarySlots)
        if (slot.used) ::unlinkat(slot.folder, slot.name, 0);
}

bool IsReadOnly(const std::string& path, const struct stat& info) {
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return true;
    return ::geteuid() == 0 && (info.st_mode & 0222) == 0;
}

void RefuseReadOnly(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && IsReadOnly(path, info))
        throw core::RunTimeError(core::kPermissionDenied, path + " is read-only");
}

ReplacementFile::ReplacementFile(const std::string& path) : place_(path), path_(place_.path()) {
    const int folder = place_.folder();
    std::optional<struct stat> status = place_.status();
    const bool exists = status.has_value();
    struct stat old {};
    if (exists) old = *status;
    if (exists && !S_ISREG(old.st_mode)) {
        // A device or a pipe (/dev/null, a FIFO a script reads) cannot be replaced by renaming:
        // it is written in place, as it is. Nobody waiting on a pipe is no reason to wait.
        inPlace_ = true;
        descriptor_ = ::openat(folder, place_.name().c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor_ < 0) Fail(path_, errno);
        struct stat opened {};
        if (::fstat(descriptor_, &opened) != 0 || S_ISBLK(opened.st_mode)) {
            // Made a disk since it was looked at.
            ::close(descriptor_);
            descriptor_ = -1;
            Refuse(path_, "is a block device; no bulletin is written onto a disk");
        }
        ::fcntl(descriptor_, F_SETFL, ::fcntl(descriptor_, F_GETFL) & ~O_NONBLOCK);
        return;
    }
    RemoveLeftTemporaryFiles(folder, place_.name());
    // Each file this process replaces has a temporary name of its own, even when two paths are one.
    static int made = 0;
    const std::string suffix = ".tmp" + std::to_string(::getpid()) + "." + std::to_string(made++);
    temporaryName_ = place_.name() + suffix;
    descriptor_ = CreateExclusive(folder, temporaryName_);
    if (descriptor_ < 0 && errno == EEXIST) {
        // Left by an earlier process that had our process number and died in the middle: no
        // living process writes it.
        ::unlinkat(folder, temporaryName_.c_str(), 0);
        descriptor_ = CreateExclusive(folder, temporaryName_);
    }
    // Creating a file fails for want of a file only when its folder is missing.
    if (descriptor_ < 0 && errno == ENOENT) {
        core::RunTimeError failure(core::kPathNotFound, path_);
        failure.path = path_;
        failure.systemError = ENOENT;
        throw failure;
    }
    if (descriptor_ < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        // The file is written as a new one beside it: it is its folder that may not be written.
        core::RunTimeError failure(core::kPermissionDenied, "cannot write in " + FolderWhere(path_));
        failure.path = path_;
        failure.systemError = errno;
        throw failure;
    }
    if (descriptor_ < 0) Fail(path_, errno);
    temporaryExists_ = true;
    NoteTemporary(folder, temporaryName_);
    if (exists) {
        // The new file keeps the permissions the sysop gave the old one, and its owner when the
        // sysop's tools run as root, so that the BBS's user can still open it.
        if (::fchown(descriptor_, old.st_uid, old.st_gid) != 0) {
            // Only root may give a file away; anybody else's file stays theirs.
        }
        ::fchmod(descriptor_, old.st_mode & 07777);
    }
}

ReplacementFile::~ReplacementFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
    if (!temporaryExists_) return;
    ::unlinkat(place_.folder(), temporaryName_.c_str(), 0);
    ForgetTemporary(place_.folder(), temporaryName_);
}

void ReplacementFile::write(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::write(descriptor_, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) Fail(path_, errno);
        if (put == 0) Fail(path_, ENOSPC);
        done += static_cast<std::size_t>(put);
    }
}

void ReplacementFile::complete() {
    if (!inPlace_ && ::fsync(descriptor_) != 0) Fail(path_, errno);
    int descriptor = descriptor_;
    descriptor_ = -1;
    if (::close(descriptor) != 0) Fail(path_, errno);
}

void ReplacementFile::putInPlace() {
    if (inPlace_ || !temporaryExists_) return;
    if (::renameat(place_.folder(), temporaryName_.c_str(), place_.folder(), place_.name().c_str()) != 0)
        Fail(path_, errno);
    temporaryExists_ = false;
    ForgetTemporary(place_.folder(), temporaryName_);
    renamed_ = true;
}

void ReplacementFile::SyncFoldersOf(std::initializer_list<const ReplacementFile*> files) {
    // One folder may be named two ways ("." and its full path): it is the folder itself that counts.
    std::vector<std::pair<dev_t, ino_t>> synced;
    for (const ReplacementFile* file : files) {
        if (!file || !file->renamed_) continue;
        // The rename of a file reaches the disk with its folder.
        const int folder = file->place_.folder();
        struct stat info {};
        if (::fstat(folder, &info) == 0) {
            std::pair<dev_t, ino_t> identity{info.st_dev, info.st_ino};
            if (std::find(synced.begin(), synced.end(), identity) != synced.end()) continue;
            synced.push_back(identity);
        }
        ::fsync(folder);
    }
}

void ReplacementFile::replaceOld() {
    putInPlace();
    SyncFoldersOf({this});
}

void ReplacementFile::startWriting() {
    // Only a hint: complete() syncs all the same.
    if (!inPlace_ && descriptor_ >= 0) ::sync_file_range(descriptor_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

}  // namespace directory
