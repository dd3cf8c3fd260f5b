#include "platform/terminal/text_screen.h"

#include <algorithm>

namespace platform {

TextScreen::TextScreen() { clearAll(); }

void TextScreen::print(std::string_view bytes) {
    for (char c : bytes) {
        auto character = static_cast<std::uint8_t>(c);
        if (character < 32 && (character == 7 || character == 9 || character == 10 || character == 11 ||
                               character == 12 || character == 13 || character >= 28)) {
            control(character);
        } else {
            put(character);
        }
    }
}

// The control characters that the PC console driver acts on when they are printed.
void TextScreen::control(std::uint8_t character) {
    switch (character) {
    case 7: ++bells_; break;
    case 9: {
        int next = std::min(kScreenColumns, ((column_ - 1) / 8 + 1) * 8 + 1);
        while (column_ < next && !wrapPending_) put(' ');
        break;
    }
    case 10:
    case 13: newLine(); break;
    case 11: locate(top_, 1); break;
    case 12: clearRegion(); break;
    case 28: wrapPending_ = false; column_ = std::min(kScreenColumns, column_ + 1); break;
    case 29:
        // After a character in column 80 the cursor stands just past it, so one step left
        // reaches column 80 itself: rubbing out the last character of a row blanks that one.
        if (wrapPending_) {
            wrapPending_ = false;
        } else {
            column_ = std::max(1, column_ - 1);
        }
        break;
    case 30: wrapPending_ = false; row_ = std::max(top_, row_ - 1); break;
    case 31: wrapPending_ = false; row_ = std::min(bottom_, row_ + 1); break;
    default: break;
    }
}

// A character written in column 80 leaves the cursor there; the next one wraps to a new line first,
// so a line of exactly 80 characters and its line end take one row, not two.
void TextScreen::put(std::uint8_t character) {
    if (wrapPending_) newLine();
    cells_[row_ - 1][column_ - 1] = Cell{character, static_cast<std::uint8_t>(foreground_),
                                         static_cast<std::uint8_t>(background_)};
    if (column_ == kScreenColumns) {
        wrapPending_ = true;
    } else {
        ++column_;
    }
}

void TextScreen::newLine() {
    wrapPending_ = false;
    column_ = 1;
    if (row_ == bottom_) {
        scrollUp();
    } else if (row_ < kScreenRows) {
        ++row_;
    }
}

void TextScreen::scrollUp() {
    for (int r = top_; r < bottom_; ++r) cells_[r - 1] = cells_[r];
    clearRows(bottom_, bottom_);
}

// One row is blanked cell by cell and copied over the others whole: a screen is cleared at every
// call's start and at every page, and a cell of three bytes keeps a fill from going faster.
void TextScreen::clearRows(int first, int last) {
    Cell blank{' ', static_cast<std::uint8_t>(foreground_), static_cast<std::uint8_t>(background_)};
    cells_[first - 1].fill(blank);
    for (int r = first + 1; r <= last; ++r) cells_[r - 1] = cells_[first - 1];
}

void TextScreen::clearAll() {
    clearRows(1, kScreenRows);
    locate(top_, 1);
}

void TextScreen::clearRegion() {
    clearRows(top_, bottom_);
    locate(top_, 1);
}

void TextScreen::setRegion(int top, int bottom) {
    top_ = std::clamp(top, 1, kScreenRows);
    bottom_ = std::clamp(bottom, top_, kScreenRows);
    locate(top_, 1);
}

void TextScreen::locate(int row, int column) {
    wrapPending_ = false;
    row_ = std::clamp(row, 1, kScreenRows);
    column_ = std::clamp(column, 1, kScreenColumns);
}

void TextScreen::setColour(int foreground, int background) {
    foreground_ = foreground & 15;
    background_ = background & 15;
}

std::string TextScreen::rowText(int row) const {
    std::string text;
    for (const Cell& c : cells_[row - 1]) text.push_back(static_cast<char>(c.character));
    return text;
}

}  // namespace platform
