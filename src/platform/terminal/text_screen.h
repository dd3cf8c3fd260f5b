#pragma once
// The door's 80 x 25 colour text screen as plain data: cells of a code-page-437 byte and a colour
// pair, a cursor and a scrolling region. It is changed only through the operations below, which
// behave as the PC console driver does; drawing it on a terminal is the console's business.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

// Plain bytes, set whole wherever a cell is made (a screen starts cleared): an array of them
// starts zeroed at once rather than a cell at a time.
struct Cell {
    std::uint8_t character;
    std::uint8_t foreground;
    std::uint8_t background;
    bool operator==(const Cell&) const = default;
};

// Where the cursor is, including a wrap still owed after a character in column 80.
struct CursorPlace {
    int row;
    int column;
    bool wrapPending;
};

class TextScreen {
public:
    TextScreen();

    // Prints bytes at the cursor in the current colour; control characters act as on the PC console.
    void print(std::string_view bytes);
    void newLine();
    void clearAll();
    void clearRegion();
    void setRegion(int top, int bottom);  // rows counted from 1, inclusive
    void locate(int row, int column);     // counted from 1
    void setColour(int foreground, int background);
    void setCursorVisible(bool visible) { cursorVisible_ = visible; }
    CursorPlace cursorPlace() const { return CursorPlace{row_, column_, wrapPending_}; }
    void moveTo(CursorPlace place) {
        locate(place.row, place.column);
        wrapPending_ = place.wrapPending;
    }

    int row() const { return row_; }
    int column() const { return column_; }
    bool cursorVisible() const { return cursorVisible_; }
    int regionTop() const { return top_; }
    int regionBottom() const { return bottom_; }
    int foreground() const { return foreground_; }
    int background() const { return background_; }
    int bells() const { return bells_; }

    const Cell& cell(int row, int column) const { return cells_[row - 1][column - 1]; }
    // The bytes of one row, trailing blanks included.
    std::string rowText(int row) const;

    bool operator==(const TextScreen&) const = default;

private:
    void put(std::uint8_t character);
    void scrollUp();
    void clearRows(int first, int last);
    void control(std::uint8_t character);

    std::array<std::array<Cell, kScreenColumns>, kScreenRows> cells_{};
    int row_ = 1;
    int column_ = 1;
    bool wrapPending_ = false;
    bool cursorVisible_ = true;
    int top_ = 1;
    int bottom_ = kScreenRows;
    int foreground_ = 7;
    int background_ = 0;
    int bells_ = 0;
};

}  // namespace platform
