/*
 * Runs the door on a pseudo-terminal and plays the terminal at the other end, with libvterm
 * turning the output into a screen that tests can query. start() forks the door. drain() then
 * moves its output into both output_ and the live screen, and the waits go through WaitUntil with
 * this terminal and the others registered. Once the door has ended, output_ is replayed into a
 * second screen, so that what it last showed can still be read. Rows and columns count from 1 in
 * the queries.
 */
#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <sstream>
#include <stdexcept>

#include "e2e/pty_terminal.h"

namespace e2e {
namespace {

// Encodes one code point as one to four bytes, six bits to each byte after the first. U+2500 takes
// the three-byte branch and gives E2 94 80.
std::string Utf8(uint32_t code) {
    std::string text;
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    return text;
}

std::string TrimRight(std::string text) {
    // For a text of spaces only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The PC's colour numbers run blue, green, red in their low bits; a terminal's run red, green, blue.
int TerminalIndex(int pcColour) {
    // Bits 1 and 4 change places while 2 (green) and 8 (bright) stay: PC 1 becomes 4, 6 becomes 3
    // and 12 becomes 9.
    return (pcColour & 0x8) | ((pcColour & 0x1) << 2) | (pcColour & 0x2) | ((pcColour & 0x4) >> 2);
}

// The colour must already be converted to RGB, as hasColours() does. The int casts make the
// components print as numbers, not characters.
std::string Describe(const VTermColor& colour) {
    std::ostringstream text;
    text << "rgb(" << int(colour.rgb.red) << "," << int(colour.rgb.green) << "," << int(colour.rgb.blue) << ")";
    return text.str();
}

// How curses hands the terminal back: the way out of the alternate screen (rmcup of xterm).
const std::string kLeaveScreen = "\x1b[?1049l";

}  // namespace

// A null reply makes a screen that only displays and answers no queries. libvterm keeps the
// pointers to callbacks_ and to this object, so both must stay in place as long as the terminal
// lives. The reset comes last, so that the properties it sets already reach SetProperty.
VirtualScreen::VirtualScreen(Reply reply, void* user, int rows, int columns) {
    terminal_ = vterm_new(rows, columns);
    vterm_set_utf8(terminal_, 1);
    if (reply) vterm_output_set_callback(terminal_, reply, user);
    // xterm shows bold text in the bright colours by default.
    vterm_state_set_bold_highbright(vterm_obtain_state(terminal_), 1);
    screen_ = vterm_obtain_screen(terminal_);
    callbacks_.settermprop = &VirtualScreen::SetProperty;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
}

// The screen and state belong to terminal_ and are freed with it.
VirtualScreen::~VirtualScreen() { vterm_free(terminal_); }

VTermScreenCell VirtualScreen::cell(int row, int column) const {
    VTermScreenCell cell{};
    // libvterm counts from 0. A position off the screen leaves the cell zeroed, which character()
    // shows as a blank.
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell;
}

CursorPosition VirtualScreen::cursor() const {
    VTermPos position;
    vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
    return {position.row + 1, position.col + 1, cursorVisible_};
}

int VirtualScreen::SetProperty(VTermProp property, VTermValue* value, void* self) {
    if (property == VTERM_PROP_CURSORVISIBLE) static_cast<VirtualScreen*>(self)->cursorVisible_ = value->boolean;
    return 1;
}

PtyTerminal::PtyTerminal(int rows, int columns)
    : rows_(rows), columns_(columns), liveScreen_(&PtyTerminal::Reply, this, rows, columns) {}

PtyTerminal::~PtyTerminal() {
    process_.stop();
    if (master_ >= 0) close(master_);
}

void PtyTerminal::start(const std::vector<std::string>& arguments, const Environment& environment,
                        const std::string& locale, std::optional<uid_t> user, const std::string& program) {
    // Built before the fork, so the child has only to execute it.
    DoorCommand command(arguments, environment, directory_.path(), locale, program);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows_);
    size.ws_col = static_cast<unsigned short>(columns_);
    // The pty is made before the door exists, so that its modes are known as the door finds them.
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
    tcgetattr(master_, &foundModes_);
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        close(master_);
        // login_tty makes the slave the controlling terminal and standard input, output and error.
        // Failures leave by _exit, so the child does not run the test program's exit handlers or
        // flush its copied buffers.
        if (login_tty(slave) != 0) _exit(127);
        // The order matters: once setuid has given up root, the groups could no longer be changed.
        // The user's number serves as the group's too.
        if (user && (setgroups(0, nullptr) != 0 || setgid(*user) != 0 || setuid(*user) != 0)) _exit(127);
        command.execute();
    }
    // With a slave descriptor still open here, the master would never report the end, and drain()
    // would not see the door let go.
    close(slave);
    process_.adopt(pid);
    // drain() reads until EAGAIN, so a blocking master would hang it. Close-on-exec keeps the
    // master out of programs the test starts later.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
}

void PtyTerminal::resize(int rows, int columns) {
    // What the door wrote for the old size is read at the old size.
    drain();
    rows_ = rows;
    columns_ = columns;
    liveScreen_.resize(rows, columns);
    if (master_ < 0) return;
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    // The kernel sends SIGWINCH to the terminal's foreground process group when the size changes.
    // The live screen already has the new size by then.
    ioctl(master_, TIOCSWINSZ, &size);
}

std::vector<Endpoint*> PtyTerminal::everything() {
    std::vector<Endpoint*> endpoints{this};
    endpoints.insert(endpoints.end(), others_.begin(), others_.end());
    return endpoints;
}

bool PtyTerminal::waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return WaitUntil(everything(), done, timeout);
}

bool PtyTerminal::waitForText(const std::string& utf8, std::chrono::milliseconds timeout) {
    return waitFor([&] { return screenText().find(utf8) != std::string::npos; }, timeout);
}

std::optional<int> PtyTerminal::waitForExit(std::chrono::milliseconds timeout) {
    waitFor([&] { return ended(); }, timeout);
    // What the door wrote just before it ended.
    for (Endpoint* endpoint : everything()) endpoint->drain();
    return process_.status();
}

// Not a plain query: the first call that finds the process ended also saves the screen it left.
bool PtyTerminal::ended() {
    if (!process_.ended()) return false;
    keepLeftScreen();
    return true;
}

// Replays the whole output at the current size into a fresh screen, stopping before the last
// rmcup, which would switch away from what the door had drawn. If that sequence begins at byte 480
// of 500, the first 480 are fed; without one, all are. The null reply keeps old queries from being
// answered again.
void PtyTerminal::keepLeftScreen() {
    if (leftScreen_) return;
    drain();
    leftScreen_ = std::make_unique<VirtualScreen>(nullptr, nullptr, rows_, columns_);
    std::size_t handedBack = output_.rfind(kLeaveScreen);
    leftScreen_->feed(output_.data(), handedBack == std::string::npos ? output_.size() : handedBack);
}

void PtyTerminal::send(const std::string& bytes) {
    // Once drain() has closed the master, bytes are dropped silently.
    if (master_ >= 0) WriteAll(master_, bytes);
}

void PtyTerminal::drain() {
    if (master_ < 0) return;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
            output_.append(buffer, n);
            // Feeding can call Reply(), which writes to the master from within this loop.
            liveScreen_.feed(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Nothing to read for now, but the terminal is still in use.
        if (n < 0 && errno == EAGAIN) return;
        // End of file or EIO: the door and everything it started have let go of the terminal.
        tcgetattr(master_, &leftModes_);
        close(master_);
        // From here on send() and drain() do nothing, and modes() returns the modes saved just
        // above.
        master_ = -1;
        return;
    }
}

std::string PtyTerminal::character(int row, int column) const {
    VTermScreenCell cell = shown().cell(row, column);
    // An empty cell counts as a space, so the columns of a row stay aligned.
    if (cell.chars[0] == 0) return " ";
    std::string text;
    // A cell can hold a base character followed by combining ones.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) text += Utf8(cell.chars[i]);
    return text;
}

std::string PtyTerminal::row(int row) const {
    std::string text;
    for (int column = 1; column <= columns_; ++column) text += character(row, column);
    return text;
}

std::string PtyTerminal::rowTrimmed(int row) const { return TrimRight(this->row(row)); }

std::string PtyTerminal::screenText() const {
    std::string text;
    // Rows below kRows are left out even on a taller terminal, so waitForText() does not find text
    // there. Blank rows remain as empty lines.
    for (int r = 1; r <= std::min(kRows, rows_); ++r) text += rowTrimmed(r) + "\n";
    return text;
}

testing::AssertionResult PtyTerminal::hasColours(int row, int column, int foreground, int background) const {
    VTermScreenCell cell = shown().cell(row, column);
    // libvterm keeps reverse video as a flag beside unswapped colours, so they are swapped here to
    // get what the eye sees.
    VTermColor shownForeground = cell.attrs.reverse ? cell.bg : cell.fg;
    VTermColor shownBackground = cell.attrs.reverse ? cell.fg : cell.bg;
    VTermColor wantedForeground;
    VTermColor wantedBackground;
    vterm_color_indexed(&wantedForeground, TerminalIndex(foreground));
    vterm_color_indexed(&wantedBackground, TerminalIndex(background));
    // A cell's colour may be a default, an index or RGB, so all four are brought to RGB before
    // comparing. Bold red text matches PC colour 12, since the constructor made bold select the
    // bright colours.
    for (VTermColor* colour : {&shownForeground, &shownBackground, &wantedForeground, &wantedBackground})
        vterm_screen_convert_color_to_rgb(shown().screen(), colour);
    if (vterm_color_is_equal(&shownForeground, &wantedForeground) &&
        vterm_color_is_equal(&shownBackground, &wantedBackground))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "cell at row " << row << ", column " << column << " ('"
                                       << character(row, column) << "') shows " << Describe(shownForeground)
                                       << " on " << Describe(shownBackground) << ", not PC colour " << foreground
                                       << " " << Describe(wantedForeground) << " on " << background << " "
                                       << Describe(wantedBackground) << (cell.attrs.bold ? " (bold)" : "");
}

termios PtyTerminal::modes() const {
    if (master_ < 0) return leftModes_;
    termios modes{};
    tcgetattr(master_, &modes);
    return modes;
}

CursorPosition PtyTerminal::cursor() const { return shown().cursor(); }

void PtyTerminal::Reply(const char* bytes, std::size_t length, void* self) {
    // Answers to the door's queries (cursor position, device attributes) go back as a terminal's would.
    static_cast<PtyTerminal*>(self)->send(std::string(bytes, length));
}

}  // namespace e2e
