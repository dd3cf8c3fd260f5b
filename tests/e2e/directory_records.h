#pragma once
// NORVIKA.DAT records built here, apart from the door, for the tests of the commands that change
// the directory, and a lock held as another program (a backup) holds it.
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/door_tool.h"

namespace e2e {

struct BoardFields {
    std::string name, phone, baud, sysop, type, hours, notes;
};

// The record's 166 bytes: every field cut or blank-padded to its width.
std::string RecordOf(const BoardFields& board);
// Boards "Board 1" to "Board count", each with a phone number of its own.
std::string NumberedRecords(int count);

// "status 1 / output / errors", for a failing expectation.
std::string Described(const ToolRun& run);

class ForeignLock {
public:
    explicit ForeignLock(const std::filesystem::path& path);
    ~ForeignLock();
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;
    bool held() const { return held_; }
    void letGo();

private:
    int descriptor_;
    bool held_ = false;
};

// Waits until the tool says on standard error that it waits for the lock.
bool SaysItWaits(const DoorTool& tool);

}  // namespace e2e
