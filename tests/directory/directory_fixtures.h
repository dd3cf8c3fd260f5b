#pragma once
// Fixtures for the directory's tests: boards as records, NORVIKA.DAT written by hand, the add
// dialogue as keys, and rows of the screen read back with their colours.
#include <iosfwd>
#include <string>
#include <vector>

#include "directory/capacity.h"
#include "support/door_harness.h"

namespace directory_testing {

struct Board {
    std::string name;
    std::string phone = "212-555-0100";
    std::string baud = "2400";
    std::string sysop = "Ann Sysop";
    std::string type = "WILDCAT";
    std::string hours = "24 HRS";
    std::string notes = "No notes";
};

// A board numbered k, with a name and phone number of its own.
Board NumberedBoard(int k);
// The text cut or blank-padded to the width.
std::string Padded(const std::string& text, std::size_t width);
// The board's 166-byte record as the file holds it, built here independently of the door.
std::string RecordOf(const Board& board);
std::string RecordsOf(const std::vector<Board>& boards);
// The first `count` numbered boards.
std::vector<Board> NumberedBoards(int count);
void WriteDirectory(const testing_support::TemporaryDirectory& directory, const std::vector<Board>& boards);
// The records of NORVIKA.DAT, cut at every 166 bytes (a partial tail is its own short piece).
std::vector<std::string> RecordsIn(const testing_support::TemporaryDirectory& directory);

// Keys for the main menu's A through the confirmation, answering every question.
std::string AddDialogueKeys(const Board& board, const std::string& confirmation = "y");

// A row drawn as a sequence of coloured pieces, as the layouts give them.
struct Piece {
    std::string text;
    char colour;  // B G C R M Y W for the seven bright colours
};
// The row's bytes (padded to 80) and its colours: the colour letter of each non-blank cell, a blank
// for blanks.
struct RowLook {
    std::string text;
    std::string colours;
    bool operator==(const RowLook&) const = default;
};
std::ostream& operator<<(std::ostream& out, const RowLook& look);
RowLook Look(const std::vector<Piece>& pieces);
RowLook LookOfRow(const testing_support::DoorHarness& h, int row);

// The directory's capacity set for one test, and 9 again after it.
struct ScopedCapacity {
    explicit ScopedCapacity(int capacity) { directory::SetDirectoryCapacity(capacity); }
    ~ScopedCapacity() { directory::SetDirectoryCapacity(directory::kDefaultCapacity); }
    ScopedCapacity(const ScopedCapacity&) = delete;
    ScopedCapacity& operator=(const ScopedCapacity&) = delete;
};

// Whether this process holds NORVIKA.DAT open.
bool DirectoryFileIsOpen(const testing_support::TemporaryDirectory& directory);

// An exclusive lock on a file taken through an open of its own, as another program (a backup
// script) takes it.
class ForeignLock {
public:
    explicit ForeignLock(const std::string& path);
    ~ForeignLock();
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;
    bool held() const { return held_; }
    void letGo();

private:
    int descriptor_;
    bool held_ = false;
};

}  // namespace directory_testing
