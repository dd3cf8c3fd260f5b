#include "directory/directory_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <optional>

#include "core/run_time_error.h"
#include "directory/capacity.h"
#include "directory/replacement_file.h"

namespace directory {
namespace {

// A turn of the plain wait: short enough that a lock let go is taken soon after.
constexpr int kPlainTurnMs = 150;

int WholeRecords(const DirectoryFile& file) {
    return static_cast<int>(std::min<std::uint64_t>(FileLength(file) / kRecordSize, 1 << 30));
}

std::uint64_t RecordOffset(int n) { return static_cast<std::uint64_t>(n - 1) * kRecordSize; }

const char* KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

// Anything but a plain file as the directory file: error 75, with what it is.
[[noreturn]] void RefuseKind(const std::string& path, mode_t mode) {
    core::RunTimeError failure(core::kPathFileAccessError, path + " is " + KindOf(mode) + ", not a regular file");
    failure.path = path;
    throw failure;
}

// Opens the path as the directory file: a FIFO is opened without waiting for its writer, and
// anything but a plain file is refused (a folder as the system names it, 75) before a byte is read.
// The descriptor, or -1 with errno.
int OpenPlainFile(const std::string& path, int flags, mode_t mode = 0) {
    int descriptor = ::open(path.c_str(), flags | O_NONBLOCK, mode);
    if (descriptor < 0) return -1;
    struct stat status {};
    int error = ::fstat(descriptor, &status) != 0 ? errno : 0;
    if (error == 0 && S_ISDIR(status.st_mode)) error = EISDIR;
    if (error == 0 && S_ISREG(status.st_mode) &&
        ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0)
        error = errno;
    if (error == 0 && S_ISREG(status.st_mode)) return descriptor;
    ::close(descriptor);
    if (error != 0) FailOn(DirectoryFile(-1, path), error);
    RefuseKind(path, status.st_mode);
}

}  // namespace

const int DirectoryFile::kReadWrite = O_RDWR | O_CREAT | O_CLOEXEC;

void FailOn(const DirectoryFile& file, int error, bool writing) {
    const std::string& path = file.path();
    core::RunTimeError failure(core::FailureNumberForErrno(error), path);
    failure.path = path;
    failure.systemError = error;
    if (writing && (error == EACCES || error == EPERM || error == EROFS)) {
        struct stat status {};
        if (::stat(path.c_str(), &status) == 0 && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 &&
            error != EROFS) {
            // The file is there and may not be written: the file, not its folder, is what to mend.
            failure = core::RunTimeError(core::kPermissionDenied, path + " is read-only");
            failure.path = path;
        } else if (::stat(path.c_str(), &status) != 0) {
            failure = core::RunTimeError(core::kPermissionDenied, "cannot write in " + FolderWhere(path));
            failure.path = path;
            failure.systemError = error;
        }
    }
    throw failure;
}

std::string FolderWhere(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    if (error) return folder;
    std::string where = absolute.lexically_normal().string();
    if (where.size() > 1 && where.back() == '/') where.pop_back();
    return where;
}

// The lock is only ever tried, so that the wait for one held elsewhere is the file's own wait, in
// turns, and has an end.
DirectoryLock::DirectoryLock(DirectoryFile& file, Kind kind) : file_(file) {
    const int operation = (kind == Kind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    std::optional<double> since;
    for (;;) {
        if (::flock(file.descriptor(), operation) == 0) {
            if (kind == Kind::Shared || file.stillAtPath()) break;
            // Replaced while this step waited: the lock of the file that replaced it counts.
            ::flock(file.descriptor(), LOCK_UN);
            file.reopen();
            continue;
        }
        if (errno == EINTR) continue;
        // A file system without locks (some network ones) still serves a single node.
        if (errno == ENOLCK || errno == EOPNOTSUPP) return;
        if (errno != EWOULDBLOCK) FailOn(file, errno);
        const LockWait& wait = file.lockWait();
        double now = wait.now();
        if (!since) since = now;
        if (now - *since > static_cast<double>(kLongestLockWait.count()))
            throw core::RunTimeError(core::kPermissionDenied,
                                     file.path() + " stayed locked by another program for " +
                                         std::to_string(kLongestLockWait.count()) + " seconds");
        wait.turn();
    }
    held_ = true;
}

DirectoryLock::~DirectoryLock() {
    if (held_) ::flock(file_.descriptor(), LOCK_UN);
}

LockWait PlainLockWait() {
    return LockWait{
        [] { ::poll(nullptr, 0, kPlainTurnMs); },
        [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        },
    };
}

DirectoryFile::DirectoryFile(DirectoryFile&& other) noexcept
    : descriptor_(other.descriptor_),
      path_(std::move(other.path_)),
      lockWait_(std::move(other.lockWait_)),
      openFlags_(other.openFlags_) {
    other.descriptor_ = -1;
}

bool DirectoryFile::stillAtPath() const {
    struct stat opened {}, named {};
    if (::fstat(descriptor_, &opened) != 0) FailOn(*this, errno);
    if (::stat(path_.c_str(), &named) != 0) return false;
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

void DirectoryFile::reopen() {
    int descriptor = OpenPlainFile(path_, openFlags_, 0666);
    if (descriptor < 0) FailOn(*this, errno, writable());
    ::close(descriptor_);
    descriptor_ = descriptor;
}

bool DirectoryFile::writable() const { return (openFlags_ & O_ACCMODE) != O_RDONLY; }

void DirectoryFile::reopenForWriting() {
    openFlags_ = kReadWrite;
    reopen();
}

void DirectoryFile::close() {
    if (descriptor_ < 0) return;
    ::close(descriptor_);
    descriptor_ = -1;
}

DirectoryFile OpenDirectory(const std::string& path, LockWait lockWait) {
    // Reading needs no right to write: a directory the sysop made read-only still lists.
    const int flags = O_RDONLY | O_CLOEXEC;
    int descriptor = OpenPlainFile(path, flags);
    if (descriptor >= 0) return DirectoryFile(descriptor, path, std::move(lockWait), flags);
    if (errno != ENOENT) FailOn(DirectoryFile(-1, path), errno);
    descriptor = OpenPlainFile(path, DirectoryFile::kReadWrite, 0666);
    if (descriptor < 0) FailOn(DirectoryFile(-1, path), errno, true);
    return DirectoryFile(descriptor, path, std::move(lockWait));
}

std::optional<DirectoryFile> OpenExistingDirectory(const std::string& path, LockWait lockWait, bool forWriting) {
    const int flags = (forWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    int descriptor = OpenPlainFile(path, flags);
    if (descriptor < 0 && errno == ENOENT) return std::nullopt;
    DirectoryFile file(descriptor, path, std::move(lockWait), flags);
    if (descriptor < 0) FailOn(file, errno, forWriting);
    return file;
}

bool PlainFileThere(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        if (errno == ENOENT) return false;
        FailOn(DirectoryFile(-1, path), errno);
    }
    if (S_ISDIR(status.st_mode)) FailOn(DirectoryFile(-1, path), EISDIR);
    if (!S_ISREG(status.st_mode)) RefuseKind(path, status.st_mode);
    return true;
}

void RefuseUnwritable(const std::string& path) {
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) FailOn(DirectoryFile(-1, path), errno, true);
}

int CountEntries(DirectoryFile& file) {
    DirectoryLock shared(file, DirectoryLock::Kind::Shared);
    return WholeRecords(file);
}

int EntriesToRead(DirectoryFile& file) { return std::min(CountEntries(file), DirectoryCapacity()); }

std::vector<DirectoryEntry> ReadEntriesToShow(DirectoryFile& file) {
    DirectoryLock shared(file, DirectoryLock::Kind::Shared);
    std::size_t n = static_cast<std::size_t>(std::min(WholeRecords(file), DirectoryCapacity()));
    std::string bytes(n * kRecordSize, ' ');
    if (n > 0) ReadBytesAt(file, 0, std::span<char>(bytes.data(), bytes.size()));
    std::vector<DirectoryEntry> entries(n);
    for (std::size_t k = 0; k < n; ++k)
        std::copy_n(bytes.data() + k * kRecordSize, kRecordSize, entries[k].bytes.begin());
    return entries;
}

void ReadEntry(DirectoryFile& file, int n, DirectoryEntry& entry) {
    DirectoryLock shared(file, DirectoryLock::Kind::Shared);
    DirectoryEntry record;  // the entry changes only once the whole record is in
    // Records are never shortened, so a file that ends first is a record that was never there.
    ReadBytesAt(file, RecordOffset(n), record.bytes);
    entry = record;
}

bool AppendEntry(DirectoryFile& file, const DirectoryEntry& entry) {
    if (!file.writable()) file.reopenForWriting();
    DirectoryLock exclusive(file, DirectoryLock::Kind::Exclusive);
    int count = WholeRecords(file);
    if (count >= DirectoryCapacity()) return false;
    WriteRecordsAt(file, RecordOffset(count + 1), std::string_view(entry.bytes.data(), kRecordSize));
    return true;
}

void CopyBytes(const DirectoryFile& file, std::uint64_t from, std::uint64_t to, ReplacementFile& into) {
    std::array<char, 64 * 1024> piece{};
    while (from < to) {
        std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), to - from));
        ReadBytesAt(file, from, std::span<char>(piece.data(), size));
        into.write(std::string_view(piece.data(), size));
        from += size;
    }
}

void WriteRecordsAt(const DirectoryFile& file, std::uint64_t offset, std::string_view records) {
    auto at = static_cast<off_t>(offset);
    std::size_t done = 0;
    while (done < records.size()) {
        ssize_t put = ::pwrite(file.descriptor(), records.data() + done, records.size() - done,
                               at + static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            int error = put < 0 ? errno : ENOSPC;
            // A write that stopped half-way (a full disk) must not leave half a record behind.
            if (done > 0 && ::ftruncate(file.descriptor(), at) != 0) {
                // Nothing more can be done; the whole records before it are intact.
            }
            FailOn(file, error);
        }
        done += static_cast<std::size_t>(put);
    }
}

void CloseDirectory(DirectoryFile& file) { file.close(); }

std::uint64_t FileLength(const DirectoryFile& file) {
    struct stat status {};
    if (::fstat(file.descriptor(), &status) != 0) FailOn(file, errno);
    return static_cast<std::uint64_t>(status.st_size);
}

void ReadBytesAt(const DirectoryFile& file, std::uint64_t offset, std::span<char> into) {
    std::size_t done = 0;
    while (done < into.size()) {
        ssize_t got = ::pread(file.descriptor(), into.data() + done, into.size() - done,
                              static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) FailOn(file, errno);
        if (got == 0) throw core::RunTimeError(core::kInputPastEndOfFile, file.path());
        done += static_cast<std::size_t>(got);
    }
}

}  // namespace directory
