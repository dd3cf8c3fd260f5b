/*
 * Builds directory files and keystrokes for the tests and reads the results back in a form they
 * can compare. Boards become fixed-width records through Padded and RecordOf, and WriteDirectory
 * and RecordsIn carry them to and from NORVIKA.DAT. On the screen's side, Look describes an
 * expected row and LookOfRow the real one, both as text and colour letters over 80 columns, so
 * that a plain comparison covers both. The last part looks at the process's open files and takes a
 * lock that competes with the door's.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>

#include "directory_fixtures.h"

namespace directory_testing {
namespace fs = std::filesystem;

Board NumberedBoard(int k) {
    Board board;
    board.name = "Board " + std::to_string(k);
    // Board 1 gets 311-555-0111. Up to 89 the number keeps the field's 12 characters; from 90 on
    // it would be cut.
    board.phone = "3" + std::to_string(10 + k) + "-555-01" + std::to_string(10 + k);
    board.sysop = "Sysop " + std::to_string(k);
    return board;
}

std::string Padded(const std::string& text, std::size_t width) {
    std::string padded = text.substr(0, width);
    padded.resize(width, ' ');
    return padded;
}

std::string RecordOf(const Board& b) {
    // The order and the widths are the file's layout and add up to 166. They are written out here
    // so that a wrong layout in the door cannot confirm itself.
    return Padded(b.name, 30) + Padded(b.phone, 12) + Padded(b.baud, 4) + Padded(b.sysop, 30) + Padded(b.type, 10) +
           Padded(b.hours, 10) + Padded(b.notes, 70);
}

std::string RecordsOf(const std::vector<Board>& boards) {
    std::string bytes;
    for (const Board& b : boards) bytes += RecordOf(b);
    return bytes;
}

std::vector<Board> NumberedBoards(int count) {
    std::vector<Board> boards;
    for (int k = 1; k <= count; ++k) boards.push_back(NumberedBoard(k));
    return boards;
}

void WriteDirectory(const testing_support::TemporaryDirectory& directory, const std::vector<Board>& boards) {
    directory.write("NORVIKA.DAT", RecordsOf(boards));
}

std::vector<std::string> RecordsIn(const testing_support::TemporaryDirectory& directory) {
    std::string bytes = directory.read("NORVIKA.DAT");
    std::vector<std::string> records;
    for (std::size_t at = 0; at < bytes.size(); at += 166) records.push_back(bytes.substr(at, 166));
    return records;
}

std::string AddDialogueKeys(const Board& b, const std::string& confirmation) {
    // Starts at the menu, so a test puts its own Enter in front to get there.
    return "a\ry\r" + b.name + "\r" + b.phone + "\r" + b.baud + "\r" + b.sysop + "\r" + b.type + "\r" + b.hours +
           "\r" + b.notes + "\r" + confirmation + "\r";
}

namespace {

char ColourLetter(int foreground) {
    switch (foreground) {
    case 9: return 'B';
    case 10: return 'G';
    case 11: return 'C';
    case 12: return 'R';
    case 13: return 'M';
    case 14: return 'Y';
    case 15: return 'W';
    // No expected piece uses this letter, so a cell in a dim colour fails the comparison.
    default: return '?';
    }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const RowLook& look) {
    return out << "\n  text    [" << look.text << "]\n  colours [" << look.colours << "]";
}

RowLook Look(const std::vector<Piece>& pieces) {
    RowLook look;
    for (const Piece& piece : pieces) {
        look.text += piece.text;
        // A blank shows no foreground colour, so it gets none here, and neither does LookOfRow
        // give it one.
        for (char c : piece.text) look.colours += c == ' ' ? ' ' : piece.colour;
    }
    look.text.resize(80, ' ');
    look.colours.resize(80, ' ');
    return look;
}

RowLook LookOfRow(const testing_support::DoorHarness& h, int row) {
    RowLook look{h.row(row), ""};
    for (int c = 1; c <= 80; ++c) {
        const auto& cell = h.door.screen.cell(row, c);
        look.colours += cell.character == ' ' ? ' ' : ColourLetter(cell.foreground);
    }
    return look;
}

bool DirectoryFileIsOpen(const testing_support::TemporaryDirectory& directory) {
    // The links under /proc/self/fd hold resolved paths, so the name sought must be resolved too.
    // The weak form also works while the file does not exist yet.
    fs::path target = fs::weakly_canonical(directory.path() / "NORVIKA.DAT");
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        fs::path link = fs::read_symlink(entry.path(), error);
        if (!error && link == target) return true;
    }
    return false;
}

// An flock lock belongs to the open, not to the process, so this one conflicts with the door's
// even inside one test program. LOCK_NB returns at once when the file is taken, and held() then
// tells so.
ForeignLock::ForeignLock(const std::string& path) : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    held_ = descriptor_ >= 0 && ::flock(descriptor_, LOCK_EX | LOCK_NB) == 0;
}

ForeignLock::~ForeignLock() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

// The descriptor stays open; the destructor closes it.
void ForeignLock::letGo() { ::flock(descriptor_, LOCK_UN); }

}  // namespace directory_testing
