#include "platform/terminal/curses_console.h"

#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string_view>
#include <vector>

#include "platform/system/caller_device.h"
#include "platform/system/cp437.h"
#include "platform/system/signals.h"
#include "platform/system/terminal_rescue.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_text.h"

// Last: ncurses and terminfo define many short macros.
#include <curses.h>
#include <term.h>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// The PC's colour order (blue 1, green 2, cyan 3, red 4, ...) in curses colour numbers.
constexpr std::array<short, 8> kCursesColour = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// How the sixteen PC colours reach this terminal.
struct Colours {
    enum class Kind { None, Eight, Sixteen };
    Kind kind = Kind::None;
    // Too few pairs for every combination and pair 0 besides: black on black, the one that
    // shows nothing, gets pair 0 (the terminal's own colours, fixed by curses).
    bool blackOnBlackIsPairZero = false;

    int index(int foreground, int background) const {
        if (kind == Kind::Sixteen) return foreground * 16 + background;
        return (foreground & 7) * 8 + (background & 7);
    }
    int count() const { return kind == Kind::Sixteen ? 256 : 64; }

    short pair(int foreground, int background) const {
        if (kind == Kind::None) return 0;
        int i = index(foreground, background);
        return static_cast<short>(blackOnBlackIsPairZero ? i : i + 1);
    }

    short cursesColour(int colour) const {
        short base = kCursesColour[colour & 7];
        return kind == Kind::Sixteen && (colour & 8) ? static_cast<short>(base + 8) : base;
    }

    // Without sixteen colours a bright foreground is bold; without colour at all a coloured
    // background (the status bar's white) is reverse video.
    attr_t attributes(int foreground, int background) const {
        attr_t bright = (foreground & 8) ? A_BOLD : A_NORMAL;
        if (kind == Kind::Sixteen) return A_NORMAL;
        if (kind == Kind::Eight) return bright;
        return bright | (background != 0 ? A_REVERSE : A_NORMAL);
    }

    void choose() {
        if (!has_colors() || start_color() == ERR) return;
        // Curses would take grey on black for the terminal's own colours and send "default"
        // for it, which a light terminal shows dark on black. Only pair 0 is left to them.
        assume_default_colors(-1, -1);
        if (COLORS >= 16 && COLOR_PAIRS >= 256) {
            kind = Kind::Sixteen;
        } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
            kind = Kind::Eight;
        } else {
            return;
        }
        blackOnBlackIsPairZero = COLOR_PAIRS <= count();
        // With eight colours a bright colour shares the pair of its dark one.
        for (int foreground = 0; foreground < 16; ++foreground) {
            for (int background = 0; background < 16; ++background) {
                short p = pair(foreground, background);
                if (p != 0) init_pair(p, cursesColour(foreground), cursesColour(background));
            }
        }
    }
};

// Code page 437 as this terminal can show it, one column per character.
std::array<wchar_t, 256> Glyphs(bool utf8) {
    std::array<wchar_t, 256> glyphs{};
    for (int b = 0; b < 256; ++b) {
        auto byte = static_cast<std::uint8_t>(b);
        wchar_t unicode = static_cast<wchar_t>(Cp437ToUnicode(byte));
        if (utf8 && ::wcwidth(unicode) == 1) {
            glyphs[b] = unicode;
        } else {
            glyphs[b] = (b == 0 || b == 255) ? L' ' : static_cast<wchar_t>(Cp437ToAscii(byte));
        }
    }
    return glyphs;
}

// Whether the terminal is the caller's line. A descriptor opened through /dev/tty names that
// redirecting device, not the terminal behind it, so the device behind it is looked up among
// the door's open descriptors too (the caller's line is one of them while the call runs).
bool TerminalClaimedByCaller(int descriptor) {
    if (ClaimedByCaller(descriptor)) return true;
    unsigned int device = 0;
    if (::ioctl(descriptor, TIOCGDEV, &device) != 0) return false;
    DIR* open = ::opendir("/proc/self/fd");
    if (open == nullptr) return false;
    bool claimed = false;
    while (dirent* entry = ::readdir(open)) {
        int other = std::atoi(entry->d_name);
        if (other == descriptor || entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        struct stat info {};
        if (::fstat(other, &info) == 0 && S_ISCHR(info.st_mode) && info.st_rdev == device && ClaimedByCaller(other)) {
            claimed = true;
            break;
        }
    }
    ::closedir(open);
    return claimed;
}

// Whether the terminal is the device of the door's standard input or output: when those may become
// the caller's line, it is the caller's even before the line is open, as when a failure is
// reported before the drop file has been read.
bool TerminalIsStdio(int descriptor) {
    unsigned int device = 0;
    if (::ioctl(descriptor, TIOCGDEV, &device) != 0) return false;
    for (int standard : {0, 1}) {
        struct stat info {};
        if (::fstat(standard, &info) == 0 && S_ISCHR(info.st_mode) && info.st_rdev == device) return true;
    }
    return false;
}

// The signals that curses takes for itself when they are at their defaults; the door decides
// what they do, so their handling is put back after curses has started.
class KeepSignals {
public:
    KeepSignals() {
        for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], nullptr, &kept_[i]);
    }
    ~KeepSignals() {
        for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &kept_[i], nullptr);
    }
    KeepSignals(const KeepSignals&) = delete;
    KeepSignals& operator=(const KeepSignals&) = delete;

private:
    static constexpr std::array<int, 4> kSignals = {SIGINT, SIGQUIT, SIGTERM, SIGTSTP};
    std::array<struct sigaction, 4> kept_{};
};

bool Utf8Locale() {
    // Only the character type: numbers and dates stay in the C locale the door's texts expect.
    static const bool set = std::setlocale(LC_CTYPE, "") != nullptr;
    (void)set;
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

std::string Capability(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    return value;
}

void WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(descriptor, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Whether two descriptors are the same character device.
bool SameDevice(int a, int b) {
    struct stat first {};
    struct stat second {};
    return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && S_ISCHR(first.st_mode) && S_ISCHR(second.st_mode) &&
           first.st_rdev == second.st_rdev;
}

// What the last row of a terminal smaller than the screen says instead of the screen's row.
std::string SizeNotice(int height, int width) {
    return "Console needs " + std::to_string(kScreenColumns) + " x " + std::to_string(kScreenRows) + ", not " +
           std::to_string(width) + " x " + std::to_string(height);
}

// How this terminal's title is set: its terminfo's status line when it has one (tmux, rxvt),
// else the title sequence of xterm, which the terminals that call themselves after it (and a few
// others) take; nothing for any other terminal.
struct TitleCodes {
    std::string start;
    std::string end;
};
TitleCodes TitleCodesOfTerminal() {
    if (tigetflag("hs") > 0 && !Capability("tsl").empty()) return {Capability("tsl"), Capability("fsl")};
    const char* type = std::getenv("TERM");
    std::string_view name = type != nullptr ? type : "";
    for (std::string_view family : {"xterm", "screen", "tmux", "rxvt", "alacritty", "foot", "kitty", "wezterm", "vte",
                                    "gnome", "konsole", "putty", "st-"})
        if (name.substr(0, family.size()) == family) return {"\x1b]2;", "\x07"};
    return {};
}

// xterm keeps titles on a stack: the sysop's own title comes back when this console lets go.
constexpr std::string_view kKeepTitle = "\x1b[22;0t";
constexpr std::string_view kTitleBack = "\x1b[23;0t";

std::wstring Wide(const std::string& text) {
    std::wstring wide;
    std::mbstate_t state{};
    const char* at = text.data();
    const char* end = at + text.size();
    while (at < end) {
        wchar_t character = 0;
        std::size_t used = std::mbrtowc(&character, at, static_cast<std::size_t>(end - at), &state);
        if (used == 0 || used > static_cast<std::size_t>(end - at)) break;
        wide.push_back(character);
        at += used;
    }
    return wide;
}

}  // namespace

struct CursesConsole::Terminal {
    explicit Terminal(bool utf8Terminal) : utf8(utf8Terminal), glyphs(Glyphs(utf8Terminal)), decoder(utf8Terminal) {}
    ~Terminal() {
        if (screen != nullptr) delscreen(screen);
        // Curses keeps a handler for window-size changes; the door had none of its own.
        ::sigaction(SIGWINCH, &resizeHandling, nullptr);
        if (out != nullptr) std::fclose(out);
        if (in != nullptr) std::fclose(in);
        if (fd >= 0) ::close(fd);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool utf8;
    std::array<wchar_t, 256> glyphs;
    KeyDecoder decoder;
    int fd = -1;
    std::FILE* out = nullptr;
    std::FILE* in = nullptr;
    SCREEN* screen = nullptr;
    termios found{};  // the modes as the door found them
    struct sigaction resizeHandling {};
    Colours colours;
    std::optional<TextScreen> drawn;
    int drawnRows = 0;
    int drawnColumns = 0;
    int cursorShown = -1;
    bool redrawAll = true;
    std::string caption;
    TitleCodes title;
    bool titleShown = false;   // the caption is the terminal's title now
    bool titleKept = false;    // the sysop's own title waits to come back
    bool captionDrawn = false; // on the row under the frame

    void draw(const TextScreen& screen);
    void learnSize();
    void paint(const TextScreen& screen);
    void drawCell(int row, int column, const Cell& cell);
    void drawSizeNotice();
    void placeCursor(const TextScreen& screen);
    void showTitle();
    void showCaption();
    void takeCaptionAway();
    std::string belowFrame() const;
    std::string atDoorsCursor() const;
    void leaveAlternateScreen();
};

// The alternate screen would take the last frame away when the door ends, so the console draws
// on the terminal's own screen: curses enters the alternate one when it starts and when it
// resumes, and this sends curses' output so far (the way in) and then the way out. The way out
// that curses sends again when it ends finds the terminal's own screen already. The next
// refresh clears the screen, which curses believes clear already.
void CursesConsole::Terminal::leaveAlternateScreen() {
    wrefresh(stdscr);
    WriteAll(fd, Capability("rmcup"));
    redrawAll = true;
}

void CursesConsole::Terminal::drawCell(int row, int column, const Cell& cell) {
    wchar_t text[2] = {glyphs[cell.character], L'\0'};
    cchar_t character{};
    setcchar(&character, text, colours.attributes(cell.foreground, cell.background),
             colours.pair(cell.foreground, cell.background), nullptr);
    // Puts the cell without moving on, so the terminal's last cell never scrolls it.
    mvwadd_wchnstr(stdscr, row - 1, column - 1, &character, 1);
}

// The terminal's size as the kernel has it now, for curses: what a SIGWINCH says has changed.
void CursesConsole::Terminal::learnSize() {
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
    if (size.ws_row != LINES || size.ws_col != COLS) resize_term(size.ws_row, size.ws_col);
}

void CursesConsole::Terminal::draw(const TextScreen& screen) {
    if (screen.bells() > (drawn ? drawn->bells() : 0)) beep();
    if (TakeTerminalResized()) learnSize();
    // Curses learns of a new terminal size only while it refreshes; the frame is then drawn
    // once more, in full, for the new size.
    for (int pass = 0; pass < 2; ++pass) {
        int rows = LINES;
        int cols = COLS;
        if (rows != drawnRows || cols != drawnColumns) redrawAll = true;
        paint(screen);
        drawn = screen;
        drawnRows = rows;
        drawnColumns = cols;
        redrawAll = false;
        if (LINES == rows && COLS == cols) return;
    }
}

// A terminal smaller than the screen shows the top left of it that fits, and its own last row says
// what it lacks; a change of size draws everything anew.
void CursesConsole::Terminal::paint(const TextScreen& screen) {
    showTitle();
    if (redrawAll) clearok(curscr, TRUE);
    bool small = LINES < kScreenRows || COLS < kScreenColumns;
    int lastRow = std::min(kScreenRows, small ? LINES - 1 : LINES);
    int lastColumn = std::min(kScreenColumns, COLS);
    for (int r = 1; r <= lastRow; ++r) {
        for (int c = 1; c <= lastColumn; ++c) {
            const Cell& cell = screen.cell(r, c);
            if (redrawAll || !(drawn->cell(r, c) == cell)) drawCell(r, c, cell);
        }
    }
    if (small && redrawAll) drawSizeNotice();
    showCaption();
    placeCursor(screen);
    wrefresh(stdscr);
}

void CursesConsole::Terminal::drawSizeNotice() {
    std::string notice = SizeNotice(LINES, COLS);
    std::vector<cchar_t> row(static_cast<std::size_t>(COLS));
    for (int c = 0; c < COLS; ++c) {
        wchar_t text[2] = {static_cast<std::size_t>(c) < notice.size() ? static_cast<wchar_t>(notice[c]) : L' ', L'\0'};
        setcchar(&row[static_cast<std::size_t>(c)], text, A_REVERSE, 0, nullptr);
    }
    // Put without moving on, as the cells are, so that the terminal's last cell never scrolls it.
    mvwadd_wchnstr(stdscr, LINES - 1, 0, row.data(), COLS);
}

// Written straight to the terminal before curses draws anything of the frame (its output of the
// last refresh is out already), so that the title comes first.
void CursesConsole::Terminal::showTitle() {
    if (caption.empty() || titleShown || title.start.empty()) return;
    std::string codes = titleKept ? "" : std::string(kKeepTitle);
    WriteAll(fd, codes + title.start + caption + title.end);
    titleShown = true;
    titleKept = true;
}

void CursesConsole::Terminal::showCaption() {
    if (caption.empty() || (captionDrawn && !redrawAll)) return;
    if (LINES > kScreenRows) {
        std::wstring text = Wide(caption);
        mvwaddnwstr(stdscr, kScreenRows, 0, text.c_str(), std::min(static_cast<int>(text.size()), COLS));
        wclrtoeol(stdscr);
    }
    captionDrawn = true;
}

// Before the terminal is handed back: the row under the frame is left empty for what comes next,
// and the title is the sysop's own again.
void CursesConsole::Terminal::takeCaptionAway() {
    if (captionDrawn && LINES > kScreenRows) {
        wmove(stdscr, kScreenRows, 0);
        wclrtobot(stdscr);
        wrefresh(stdscr);
    }
    captionDrawn = false;
    if (titleKept) WriteAll(fd, kTitleBack);
    titleShown = false;
    titleKept = false;
}

void CursesConsole::Terminal::placeCursor(const TextScreen& screen) {
    int shown = screen.cursorVisible() ? 1 : 0;
    if (shown != cursorShown) {
        curs_set(shown);
        cursorShown = shown;
    }
    wmove(stdscr, std::min(screen.row(), LINES) - 1, std::min(screen.column(), COLS) - 1);
}

// Where the terminal's cursor goes when the door lets go of it: the row below the drawn frame,
// so that the last frame stays in sight above whatever comes next.
std::string CursesConsole::Terminal::belowFrame() const {
    std::string address = Capability("cup");
    if (address.empty()) return "\r\n";
    if (kScreenRows < LINES) return tiparm(address.c_str(), kScreenRows, 0);
    return std::string(tiparm(address.c_str(), LINES - 1, 0)) + "\r\n";
}

// Where the door's own cursor is, for handing the terminal to the shell: its output starts there,
// under what the door printed last (the hint how to come back), and nothing is scrolled away.
std::string CursesConsole::Terminal::atDoorsCursor() const {
    std::string address = Capability("cup");
    if (address.empty() || !drawn || drawn->row() > LINES || drawn->column() > COLS) return belowFrame();
    return tiparm(address.c_str(), drawn->row() - 1, drawn->column() - 1);
}

CursesConsole::CursesConsole(bool stdioMayBeCallersLine) : stdioMayBeCallersLine_(stdioMayBeCallersLine) {}

CursesConsole::CursesConsole(int terminalDescriptor, std::string terminalType)
    : givenDescriptor_(terminalDescriptor), terminalType_(std::move(terminalType)) {}

std::unique_ptr<CursesConsole> CursesConsole::ForAttachingTerminal() {
    auto console = std::make_unique<CursesConsole>(false);
    console->attaching_ = true;
    return console;
}

CursesConsole::~CursesConsole() { restore(); }

void CursesConsole::attach() {
    if (state_ != State::Untaken) return;
    state_ = State::Headless;
    int fd = -1;
    if (givenDescriptor_ >= 0) {
        if (!::isatty(givenDescriptor_)) return;
        fd = ::fcntl(givenDescriptor_, F_DUPFD_CLOEXEC, 3);
    } else {
        const char* wanted = std::getenv("NORVIKA_CONSOLE");
        if (!attaching_ && wanted != nullptr && std::strcmp(wanted, "none") == 0) return;
        fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        noTerminal_ = fd < 0;
        // A door that a host started in the background must not touch the terminal.
        if (fd >= 0 && ::tcgetpgrp(fd) != ::getpgrp()) {
            ::close(fd);
            return;
        }
    }
    if (fd < 0) return;
    if (!attaching_ && (TerminalClaimedByCaller(fd) || (stdioMayBeCallersLine_ && TerminalIsStdio(fd)))) {
        ::close(fd);
        return;
    }
    auto terminal = std::make_unique<Terminal>(Utf8Locale());
    terminal->fd = fd;
    ::sigaction(SIGWINCH, nullptr, &terminal->resizeHandling);
    if (::tcgetattr(fd, &terminal->found) != 0) return;
    terminal->out = ::fdopen(::fcntl(fd, F_DUPFD_CLOEXEC, 3), "w");
    terminal->in = ::fdopen(::fcntl(fd, F_DUPFD_CLOEXEC, 3), "r");
    if (terminal->out == nullptr || terminal->in == nullptr) return;
    {
        KeepSignals keep;
        terminal->screen = newterm(terminalType_.empty() ? nullptr : terminalType_.c_str(), terminal->out, terminal->in);
    }
    if (terminal->screen != nullptr) set_term(terminal->screen);
    // A terminal that cannot put a character where the screen has it (dumb, or of a type this
    // system does not know) would show the screen as a stream of text: the door goes on as if it
    // had none, and says why. Curses has sent it nothing yet: only its modes are put back.
    if (terminal->screen == nullptr || Capability("cup").empty()) {
        ::tcsetattr(fd, TCSANOW, &terminal->found);
        tellTerminalUnfit();
        return;
    }
    terminal->leaveAlternateScreen();

    // Raw: Ctrl-C is a key, Enter arrives as 13, every byte as sent; keys are decoded here.
    raw();
    noecho();
    nonl();
    keypad(stdscr, FALSE);
    // No meta(): curses would switch xterm into eight-bit Alt keys (and leave it so), where
    // Alt+D must arrive as ESC d.
    intrflush(stdscr, FALSE);
    typeahead(-1);
    scrollok(stdscr, FALSE);
    termios modes{};
    if (::tcgetattr(fd, &modes) == 0) {
        modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF);
        modes.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | ECHO | IEXTEN);
        modes.c_cc[VMIN] = 1;
        modes.c_cc[VTIME] = 0;
        ::tcsetattr(fd, TCSANOW, &modes);
        def_prog_mode();
    }
    terminal->colours.choose();
    terminal->caption = caption_;
    terminal->title = TitleCodesOfTerminal();
    LearnTerminalKeys(terminal->decoder);
    terminal->decoder.trap(trapped_);
    std::string titleBack = terminal->caption.empty() || terminal->title.start.empty() ? "" : std::string(kTitleBack);
    ArmTerminalRescue(fd, terminal->found, Capability("sgr0") + Capability("cnorm") + titleBack + terminal->belowFrame());
    terminal_ = std::move(terminal);
    state_ = State::Live;
}

void CursesConsole::showCaption(const std::string& caption) {
    caption_ = caption;
    if (!terminal_) return;
    terminal_->caption = caption;
    terminal_->titleShown = false;
    terminal_->captionDrawn = false;
}

void CursesConsole::present(const TextScreen& screen) {
    attach();
    if (state_ != State::Live) return;
    set_term(terminal_->screen);
    terminal_->draw(screen);
}

// Reads every byte that is waiting, without waiting.
void CursesConsole::pump() {
    if (state_ != State::Live) return;
    int fd = terminal_->fd;
    // A paste keeps the terminal readable for a while: the rest waits for the next look.
    for (int reads = 0; reads < 64; ++reads) {
        if (input_ == Input::Nothing) return;
        bool seen = input_ == Input::Waiting;
        input_ = Input::Unknown;
        pollfd ready{fd, POLLIN, 0};
        if (!seen) {
            int n = ::poll(&ready, 1, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
        }
        if (seen || (ready.revents & POLLIN)) {
            char bytes[256];
            ssize_t got = ::read(fd, bytes, sizeof bytes);
            if (got > 0) {
                terminal_->decoder.feed(std::string_view(bytes, static_cast<std::size_t>(got)), Clock::now());
                // Less than was asked for: what the terminal sends next wakes the next wait.
                if (static_cast<std::size_t>(got) < sizeof bytes) {
                    if (waitsNoted_) input_ = Input::Nothing;
                    return;
                }
                continue;
            }
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        }
        // Hung up or gone: the sysop's terminal was closed. The call goes on without a console.
        release(false);
        return;
    }
}

void CursesConsole::noteWait(bool somethingSeen) {
    waitsNoted_ = true;
    input_ = somethingSeen ? Input::Waiting : Input::Nothing;
}

std::optional<std::string> CursesConsole::takeKey() {
    attach();
    pump();
    if (state_ != State::Live) return std::nullopt;
    terminal_->decoder.expire(Clock::now());
    return terminal_->decoder.takeKey();
}

void CursesConsole::trapKeys(const std::vector<SpecialKey>& keys) {
    trapped_ = keys;
    if (terminal_) terminal_->decoder.trap(trapped_);
}

std::optional<SpecialKey> CursesConsole::takeTrappedKey() {
    attach();
    pump();
    if (state_ != State::Live) return std::nullopt;
    terminal_->decoder.expire(Clock::now());
    return terminal_->decoder.takeTrappedKey();
}

int CursesConsole::waitDescriptor() const { return state_ == State::Live ? terminal_->fd : -1; }

// Keys already read from the terminal give no more poll events: one that waits in the decoder
// must not wait for the next byte the sysop types.
int CursesConsole::keyTimeoutMs() const {
    if (state_ != State::Live) return -1;
    if (terminal_->decoder.holdsKeys()) return 0;
    return terminal_->decoder.timeoutMs(Clock::now());
}

bool CursesConsole::trappedKeyWaiting() const {
    return state_ == State::Live && terminal_->decoder.holdsTrappedKeys();
}

void CursesConsole::suspend() {
    if (state_ != State::Live) return;
    set_term(terminal_->screen);
    terminal_->takeCaptionAway();
    def_prog_mode();
    endwin();
    ::tcsetattr(terminal_->fd, TCSANOW, &terminal_->found);
    WriteAll(terminal_->fd, terminal_->atDoorsCursor());
    state_ = State::Suspended;
}

void CursesConsole::resume() {
    if (state_ != State::Suspended) return;
    set_term(terminal_->screen);
    reset_prog_mode();
    // The terminal may have changed size while the shell had it.
    terminal_->learnSize();
    // Curses takes the terminal back (into the alternate screen, left again at once) with an
    // empty window; the shell has written over the frame, so the next present() clears the
    // screen and draws it all from the model.
    werase(stdscr);
    terminal_->leaveAlternateScreen();
    terminal_->cursorShown = -1;
    state_ = State::Live;
}

void CursesConsole::restore() {
    if (state_ == State::Live || state_ == State::Suspended) release(true);
    state_ = State::Headless;
}

void CursesConsole::release(bool terminalAlive) {
    DisarmTerminalRescue(terminal_->fd);
    set_term(terminal_->screen);
    if (terminalAlive) {
        if (state_ == State::Live) {
            terminal_->takeCaptionAway();
            endwin();
            WriteAll(terminal_->fd, terminal_->belowFrame());
        }
        ::tcsetattr(terminal_->fd, TCSADRAIN, &terminal_->found);
    }
    terminal_.reset();
    state_ = State::Headless;
}

// On standard error, where the sysop who started the door reads it, unless that is the caller's line.
void CursesConsole::tellTerminalUnfit() const {
    if (!attaching_ && (ClaimedByCaller(STDERR_FILENO) ||
                        (stdioMayBeCallersLine_ && (SameDevice(STDERR_FILENO, STDIN_FILENO) ||
                                                    SameDevice(STDERR_FILENO, STDOUT_FILENO)))))
        return;
    const char* type = terminalType_.empty() ? std::getenv("TERM") : terminalType_.c_str();
    std::string line = "norvika-door: the console needs a terminal that can move the cursor: ";
    line += type == nullptr || *type == '\0' ? std::string("TERM is not set") : "TERM=" + PrintableForTerminal(type);
    if (!attaching_) line += "; the call goes on, and norvika-door --attach on another terminal is its console";
    WriteAll(STDERR_FILENO, line + "\n");
}

bool CursesConsole::withoutAnyTerminal() const {
    const_cast<CursesConsole*>(this)->attach();
    return state_ == State::Headless && noTerminal_ && !::isatty(STDIN_FILENO) && !::isatty(STDOUT_FILENO);
}

bool CursesConsole::headless() const {
    // Whether there is a terminal is known once it has been looked for; this first look is
    // part of answering.
    const_cast<CursesConsole*>(this)->attach();
    return state_ == State::Headless;
}

}  // namespace platform
