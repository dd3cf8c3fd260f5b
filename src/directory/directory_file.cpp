#include "directory/directory_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/run_time_error.h"

namespace directory {
namespace {

[[noreturn]] void Fail(const DirectoryFile& file, int error) {
    throw core::RunTimeError(core::FailureNumberForErrno(error), file.path());
}

// Holds a whole-file lock for one step; other nodes wait for it.
class FileLock {
public:
    FileLock(const DirectoryFile& file, int kind) : file_(file) {
        while (::flock(file.descriptor(), kind) != 0) {
            if (errno == EINTR) continue;
            // A file system without locks (some network ones) still serves a single node.
            if (errno == ENOLCK || errno == EOPNOTSUPP) return;
            Fail(file, errno);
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

DirectoryFile::DirectoryFile(DirectoryFile&& other) noexcept
    : descriptor_(other.descriptor_), path_(std::move(other.path_)) {
    other.descriptor_ = -1;
}

void DirectoryFile::close() {
    if (descriptor_ < 0) return;
    ::close(descriptor_);
    descriptor_ = -1;
}

DirectoryFile OpenDirectory(const std::string& path) {
    int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0) throw core::RunTimeError(core::FailureNumberForErrno(errno), path);
    return DirectoryFile(descriptor, path);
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
