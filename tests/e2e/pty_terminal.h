#pragma once
// The sysop's terminal: the door started on a pty (80 x 25 unless resized) as its controlling
// terminal, and everything it writes there read through libvterm as an xterm would show it.
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/door_process.h"
#include "e2e/temporary_directory.h"
#include "e2e/wait_until.h"

namespace e2e {

constexpr int kRows = 25;
constexpr int kColumns = 80;

// Where the cursor is; rows and columns counted from 1, as the door's screens count them.
struct CursorPosition {
    int row = 0;
    int column = 0;
    bool visible = false;
};

// An xterm screen in libvterm, 80 x 25 unless told otherwise.
class VirtualScreen {
public:
    // Replies to the door's queries go to `reply`, when given.
    using Reply = void (*)(const char* bytes, std::size_t length, void* user);
    explicit VirtualScreen(Reply reply = nullptr, void* user = nullptr, int rows = kRows, int columns = kColumns);
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    void feed(const char* bytes, std::size_t length) { vterm_input_write(terminal_, bytes, length); }
    void resize(int rows, int columns) { vterm_set_size(terminal_, rows, columns); }
    VTermScreenCell cell(int row, int column) const;
    VTermScreen* screen() const { return screen_; }
    CursorPosition cursor() const;

private:
    static int SetProperty(VTermProp property, VTermValue* value, void* self);

    VTerm* terminal_ = nullptr;
    VTermScreen* screen_ = nullptr;
    VTermScreenCallbacks callbacks_{};
    bool cursorVisible_ = true;
};

// Once the door has ended, the screen reads as the door left it when it handed the terminal back:
// what curses sends after that (the cursor put below the frame, which scrolls a terminal of only
// 25 rows by one) is left out, so that the door's last screen can be checked row by row. A screen
// after which the door ends is therefore read once waitForExit() has seen it end.
class PtyTerminal final : public Endpoint {
public:
    // 80 x 25 unless told.
    explicit PtyTerminal(int rows = kRows, int columns = kColumns);
    ~PtyTerminal() override;
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    // The door's working directory, fresh and empty until the test or the door writes to it.
    const TemporaryDirectory& directory() const { return directory_; }

    // Starts the door with these arguments in the working directory; as another user when given
    // (the test runs as root then, and the directory and the program must be open to that user).
    void start(const std::vector<std::string>& arguments, const Environment& environment = {},
               const std::string& locale = kUtf8Locale, std::optional<uid_t> user = std::nullopt,
               const std::string& program = DOOR_EXECUTABLE);
    // The terminal's size: before start(), the size the door finds; after, a new size the door is
    // told of (SIGWINCH), as when the sysop drags the terminal's window larger.
    void resize(int rows, int columns);
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    pid_t pid() const { return process_.pid(); }
    // Other ptys the door writes to, read on every wait too.
    void alsoRead(Endpoint& other) { others_.push_back(&other); }

    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = kPatience);
    // Waits until some row contains the text.
    bool waitForText(const std::string& utf8, std::chrono::milliseconds timeout = kPatience);
    // The exit status once the door has ended within the timeout.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout = kPatience);
    std::optional<std::chrono::steady_clock::time_point> endedAt() const { return process_.endedAt(); }
    bool ended();
    void signal(int number) const { process_.signal(number); }
    bool holdsOpen(const std::filesystem::path& path) const { return process_.holdsOpen(path); }

    // Keys typed at the terminal, as the bytes the terminal sends.
    void send(const std::string& bytes);
    // A signal to the door, as its host would send it.
    void signal(int number) { process_.signal(number); }

    // The terminal's modes as the door found them, and as they are now (once the door has let
    // go of the terminal, as it left them).
    const termios& foundModes() const { return foundModes_; }
    termios modes() const;

    // A row's cells as UTF-8, a blank for an empty cell.
    std::string row(int row) const;
    std::string rowTrimmed(int row) const;
    // Every row, trimmed, one to a line: for searching and for failure messages (the first 25
    // of a taller terminal).
    std::string screenText() const;
    // One cell's character as UTF-8.
    std::string character(int row, int column) const;
    // Whether a cell shows PC colour `foreground` on PC colour `background` (0 to 15, the PC's
    // order: 1 blue, 4 red, 14 yellow), reverse video taken into account.
    testing::AssertionResult hasColours(int row, int column, int foreground, int background) const;
    CursorPosition cursor() const;
    // Every byte the door wrote to the terminal.
    const std::string& output() const { return output_; }

    int descriptor() const override { return master_; }
    void drain() override;

private:
    std::vector<Endpoint*> everything();
    const VirtualScreen& shown() const { return leftScreen_ ? *leftScreen_ : liveScreen_; }
    void keepLeftScreen();
    static void Reply(const char* bytes, std::size_t length, void* self);

    int rows_;
    int columns_;
    TemporaryDirectory directory_;
    DoorProcess process_;
    std::vector<Endpoint*> others_;
    int master_ = -1;
    termios foundModes_{};
    termios leftModes_{};
    VirtualScreen liveScreen_;
    std::unique_ptr<VirtualScreen> leftScreen_;
    std::string output_;
};

}  // namespace e2e
