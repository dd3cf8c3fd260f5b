#pragma once
// NORVIKA.DAT, the directory on disk: 166-byte records, no header, shared by every node of the BBS.
// The file is opened around one user operation. Readers take a shared lock for each read and an
// append takes an exclusive lock from its count to its write, so no two nodes fill the same record,
// the capacity holds across nodes and nobody reads half a record.
// The sysop's tools replace the file whole (written beside it, then renamed over it) while holding
// its exclusive lock. A writer that has waited for its lock therefore checks that the file it locked
// is still the one the path names, and opens the path again when it is not; a reader keeps the file
// it opened, which stays whole and unchanged.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "directory/directory_entry.h"

namespace directory {

class ReplacementFile;

inline const char* const kDirectoryFileName = "NORVIKA.DAT";

// A lock that another program (a backup script, a node gone astray) holds for longer than this
// makes the step fail with error 70.
constexpr std::chrono::seconds kLongestLockWait{30};

// How a step waits while its lock is held elsewhere: in short turns, measured on `now`, until the
// lock comes or kLongestLockWait has passed. A turn may end the call by throwing.
struct LockWait {
    std::function<void()> turn;
    // Seconds on the clock the wait is measured by; only differences count.
    std::function<double()> now;
};

// The wait of a step outside a call, with nobody to tell: short sleeps, on the steady clock.
LockWait PlainLockWait();

// An open directory file. Closing is idempotent, and the destructor closes, so a call that ends
// in the middle of a listing or a search leaves no handle behind.
class DirectoryFile {
public:
    // `openFlags` are those the descriptor was opened with, for opening the path again.
    DirectoryFile(int descriptor, std::string path, LockWait lockWait = PlainLockWait(), int openFlags = kReadWrite)
        : descriptor_(descriptor), path_(std::move(path)), lockWait_(std::move(lockWait)), openFlags_(openFlags) {}
    ~DirectoryFile() { close(); }
    DirectoryFile(DirectoryFile&& other) noexcept;
    DirectoryFile& operator=(DirectoryFile&&) = delete;
    DirectoryFile(const DirectoryFile&) = delete;
    DirectoryFile& operator=(const DirectoryFile&) = delete;

    int descriptor() const { return descriptor_; }
    const std::string& path() const { return path_; }
    const LockWait& lockWait() const { return lockWait_; }
    bool isOpen() const { return descriptor_ >= 0; }
    void close();
    // Whether the open file is still the one the path names.
    bool stillAtPath() const;
    // Opens the path again in place of the file open now.
    void reopen();
    // Whether the file was opened for writing; opens it again for writing.
    bool writable() const;
    void reopenForWriting();

    static const int kReadWrite;

private:
    int descriptor_;
    std::string path_;
    LockWait lockWait_;
    int openFlags_;
};

// A whole-file lock held for one step; other nodes wait for it, in the file's turns. An exclusive
// lock is held on the file the path names when the lock comes: a file replaced while the step
// waited is opened again. A shared lock stays on the file that was open.
// The lock is the open file's: a step that holds one uses the raw reads below, not the operations
// that lock for themselves.
class DirectoryLock {
public:
    enum class Kind { Shared, Exclusive };
    DirectoryLock(DirectoryFile& file, Kind kind);
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

private:
    DirectoryFile& file_;
    bool held_ = false;
};

// Opens the file for reading, creating it empty when it does not exist; it is opened for writing
// only by an add, so a read-only file serves every step that reads. Its locks are
// waited for as `lockWait` waits. Anything but a regular file (a FIFO, a device) is error 75, said
// at once; nothing waits on a FIFO.
DirectoryFile OpenDirectory(const std::string& path = kDirectoryFileName, LockWait lockWait = PlainLockWait());
// Opens the file to read it, or to change it through a replacement (`forWriting` opens it for
// writing in place too); nothing when it does not exist, which is then not created. A path that
// names something other than a plain file is error 75, said at once.
std::optional<DirectoryFile> OpenExistingDirectory(const std::string& path, LockWait lockWait = PlainLockWait(),
                                                   bool forWriting = false);
// Whether a plain file is at the path, looked at without opening anything: false when nothing is
// there; a folder, a FIFO, a device or a socket is the error an open of it gives (75 but for a
// folder), so that a check that writes nothing never opens what is not a plain file.
bool PlainFileThere(const std::string& path);
// The error a write to the file would meet when this user may not write it (it is read-only, or
// its folder is not writable), looked at without opening it.
void RefuseUnwritable(const std::string& path);
// Whole records in the file; a partial record at the end does not count.
int CountEntries(DirectoryFile& file);
// The entries a listing, a search or the export goes through: the count, at most the capacity.
int EntriesToRead(DirectoryFile& file);
// The entries a listing, a search or the export goes through, read in one go under one shared
// lock: the file at one moment.
std::vector<DirectoryEntry> ReadEntriesToShow(DirectoryFile& file);
// Reads record n, counted from 1, into the entry.
void ReadEntry(DirectoryFile& file, int n, DirectoryEntry& entry);
// Writes the entry as record count + 1 unless the directory is full; whether it was written.
// A partial record at the end is overwritten. A file opened for reading is opened again for
// writing first: a file that may not be written is error 70.
bool AppendEntry(DirectoryFile& file, const DirectoryEntry& entry);
void CloseDirectory(DirectoryFile& file);

// The file's length in bytes, torn tail included; for a step that holds a DirectoryLock.
std::uint64_t FileLength(const DirectoryFile& file);
// Fills `into` from the byte at `offset`; a file that ends first is error 62. For a step that
// holds a DirectoryLock.
void ReadBytesAt(const DirectoryFile& file, std::uint64_t offset, std::span<char> into);
// Copies bytes [from, to) of the file into the replacement, a piece at a time. For a step that
// holds a DirectoryLock.
void CopyBytes(const DirectoryFile& file, std::uint64_t from, std::uint64_t to, ReplacementFile& into);
// Writes whole records from the byte at `offset`; a write that fails half-way is cut back to
// `offset`, so no half record stays. For a step that holds the exclusive DirectoryLock.
void WriteRecordsAt(const DirectoryFile& file, std::uint64_t offset, std::string_view records);
// Throws the failure of a system call on the file, with the system's reason. A step that was
// `writing` and was refused says what may not be written: "NORVIKA.DAT is read-only" for a file
// without the right to write, "cannot write in FOLDER" for a missing file in a folder it may not
// write.
[[noreturn]] void FailOn(const DirectoryFile& file, int error, bool writing = false);
// The folder of a path, made absolute, for the messages.
std::string FolderWhere(const std::string& path);

}  // namespace directory
