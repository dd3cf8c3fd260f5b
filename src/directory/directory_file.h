#pragma once
// NORVIKA.DAT, the directory on disk: 166-byte records, no header, shared by every node of the BBS.
// The file is opened around one user operation. Readers take a shared lock for each read and an
// append takes an exclusive lock from its count to its write, so no two nodes fill the same record,
// the capacity holds across nodes and nobody reads half a record.
#include <chrono>
#include <functional>
#include <string>

#include "directory/directory_entry.h"

namespace directory {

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
    explicit DirectoryFile(int descriptor, std::string path, LockWait lockWait = PlainLockWait())
        : descriptor_(descriptor), path_(std::move(path)), lockWait_(std::move(lockWait)) {}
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

private:
    int descriptor_;
    std::string path_;
    LockWait lockWait_;
};

// Opens the file for reading and writing, creating it empty when it does not exist. Its locks are
// waited for as `lockWait` waits.
DirectoryFile OpenDirectory(const std::string& path = kDirectoryFileName, LockWait lockWait = PlainLockWait());
// Whole records in the file; a partial record at the end does not count.
int CountEntries(DirectoryFile& file);
// The entries a listing, a search or the export goes through: the count, at most the capacity.
int EntriesToRead(DirectoryFile& file);
// Reads record n, counted from 1, into the entry.
void ReadEntry(DirectoryFile& file, int n, DirectoryEntry& entry);
// Writes the entry as record count + 1 unless the directory is full; whether it was written.
// A partial record at the end is overwritten.
bool AppendEntry(DirectoryFile& file, const DirectoryEntry& entry);
void CloseDirectory(DirectoryFile& file);

}  // namespace directory
