#include "directory/directory_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "core/run_time_error.h"

namespace directory {
namespace {

[[noreturn]] void Fail(const DirectoryFile& file, int error) {
    throw core::RunTimeError(core::FailureNumberForErrno(error), file.path());
}

// A turn of the plain wait: short enough that a lock let go is taken soon after.
constexpr int kPlainTurnMs = 150;

// Holds a whole-file lock for one step; other nodes wait for it. The lock is only ever tried, so
// that the wait for one held elsewhere is the file's own wait, in turns, and has an end.
class FileLock {
public:
    FileLock(const DirectoryFile& file, int kind) : file_(file) {
        const LockWait& wait = file.lockWait();
        std::optional<double> since;
        while (::flock(file.descriptor(), kind | LOCK_NB) != 0) {
            if (errno == EINTR) continue;
            // A file system without locks (some network ones) still serves a single node.
            if (errno == ENOLCK || errno == EOPNOTSUPP) return;
            if (errno != EWOULDBLOCK) Fail(file, errno);
            double now = wait.now();
            if (!since) since = now;
            if (now - *since > static_cast<double>(kLongestLockWait.count()))
                throw core::RunTimeError(core::kPermissionDenied, "locked: " + file.path());
            wait.turn();
        }
    }
    ~FileLock() { ::flock(file_.descriptor(), LOCK_UN); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    const DirectoryFile& file_;
};

int WholeRecords(const DirectoryFile& file) {
    struct stat status {};
    if (::fstat(file.descriptor(), &status) != 0) Fail(file, errno);
    return static_cast<int>(std::min<off_t>(status.st_size / static_cast<off_t>(kRecordSize), 1 << 30));
}

off_t RecordOffset(int n) { return static_cast<off_t>(n - 1) * static_cast<off_t>(kRecordSize); }

}  // namespace

LockWait PlainLockWait() {
    return LockWait{
        [] { ::poll(nullptr, 0, kPlainTurnMs); },
        [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        },
    };
}

DirectoryFile::DirectoryFile(DirectoryFile&& other) noexcept
    : descriptor_(other.descriptor_), path_(std::move(other.path_)), lockWait_(std::move(other.lockWait_)) {
    other.descriptor_ = -1;
}

void DirectoryFile::close() {
    if (descriptor_ < 0) return;
    ::close(descriptor_);
    descriptor_ = -1;
}

DirectoryFile OpenDirectory(const std::string& path, LockWait lockWait) {
    int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0) throw core::RunTimeError(core::FailureNumberForErrno(errno), path);
    return DirectoryFile(descriptor, path, std::move(lockWait));
}

int CountEntries(DirectoryFile& file) {
    FileLock shared(file, LOCK_SH);
    return WholeRecords(file);
}

int EntriesToRead(DirectoryFile& file) { return std::min(CountEntries(file), kDirectoryCapacity); }

void ReadEntry(DirectoryFile& file, int n, DirectoryEntry& entry) {
    FileLock shared(file, LOCK_SH);
    DirectoryEntry record;  // the entry changes only once the whole record is in
    std::size_t done = 0;
    while (done < kRecordSize) {
        ssize_t got = ::pread(file.descriptor(), record.bytes.data() + done, kRecordSize - done,
                              RecordOffset(n) + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) Fail(file, errno);
        // Records are never shortened, so this is a record that was never there.
        if (got == 0) throw core::RunTimeError(core::kInputPastEndOfFile, file.path());
        done += static_cast<std::size_t>(got);
    }
    entry = record;
}

bool AppendEntry(DirectoryFile& file, const DirectoryEntry& entry) {
    FileLock exclusive(file, LOCK_EX);
    int count = WholeRecords(file);
    if (count >= kDirectoryCapacity) return false;
    off_t at = RecordOffset(count + 1);
    std::size_t done = 0;
    while (done < kRecordSize) {
        ssize_t put = ::pwrite(file.descriptor(), entry.bytes.data() + done, kRecordSize - done,
                               at + static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            int error = put < 0 ? errno : ENOSPC;
            // A write that stopped half-way (a full disk) must not leave half a record behind.
            if (done > 0 && ::ftruncate(file.descriptor(), at) != 0) {
                // Nothing more can be done; the whole records before it are intact.
            }
            Fail(file, error);
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

void CloseDirectory(DirectoryFile& file) { file.close(); }

}  // namespace directory
