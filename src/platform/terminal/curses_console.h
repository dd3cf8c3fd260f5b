#pragma once
// The sysop's console on a real terminal through ncurses: the door's 80 x 25 screen drawn at the
// terminal's top left (a smaller terminal shows what fits and says so on its last row, and is drawn
// anew at each new size), the terminal's keys read raw and decoded as PC keys and trapped keys. It
// takes the terminal at first use and is headless (draws nothing, gives no key) when there is no
// terminal to take: NORVIKA_CONSOLE=none, no controlling terminal, the door started in the
// background, the terminal being the caller's line, or a terminal that cannot move its cursor
// (TERM dumb, unknown or not set; standard error says so).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/console.h"

namespace platform {

class CursesConsole final : public Console {
public:
    // The door's controlling terminal. stdioMayBeCallersLine: the caller's line may be the door's
    // own standard input and output, so a terminal there is never taken, even before the line opens.
    explicit CursesConsole(bool stdioMayBeCallersLine);
    // A given terminal of the given terminfo type, whatever process group owns it (for tests).
    CursesConsole(int terminalDescriptor, std::string terminalType);
    // The controlling terminal of a program that attaches to a call from elsewhere: it has no
    // caller's line, so the terminal is taken whatever NORVIKA_CONSOLE and NORVIKA_COM1 say.
    static std::unique_ptr<CursesConsole> ForAttachingTerminal();
    ~CursesConsole() override;
    CursesConsole(const CursesConsole&) = delete;
    CursesConsole& operator=(const CursesConsole&) = delete;

    // A line of this terminal's own that says where it is and how to leave, beside the door's
    // 80 x 25 (which it never touches): the terminal's title while this console has it, and the row
    // under the frame when the terminal has more than 25.
    void showCaption(const std::string& caption);
    // What its owner's wait on waitDescriptor() saw of the terminal (any event, or none): until
    // the next wait, the terminal is read without a look of its own when there was something, and
    // left alone when there was nothing. A console whose owner never tells looks each time.
    void noteWait(bool somethingSeen);

    void present(const TextScreen& screen) override;
    std::optional<std::string> takeKey() override;
    void trapKeys(const std::vector<SpecialKey>& keys) override;
    std::optional<SpecialKey> takeTrappedKey() override;
    int waitDescriptor() const override;
    int keyTimeoutMs() const override;
    bool trappedKeyWaiting() const override;
    void suspend() override;
    void resume() override;
    void restore() override;
    bool headless() const override;
    bool withoutAnyTerminal() const override;

private:
    struct Terminal;
    enum class State { Untaken, Live, Suspended, Headless };

    void attach();
    void pump();
    void release(bool terminalAlive);
    void tellTerminalUnfit() const;

    // What is known of the terminal's input since its owner's last wait.
    enum class Input { Unknown, Waiting, Nothing };

    State state_ = State::Untaken;
    Input input_ = Input::Unknown;
    bool waitsNoted_ = false;
    bool attaching_ = false;
    int givenDescriptor_ = -1;
    bool stdioMayBeCallersLine_ = false;
    bool noTerminal_ = false;  // no controlling terminal to open
    std::string terminalType_;
    std::vector<SpecialKey> trapped_;  // kept for a terminal taken later
    std::string caption_;
    std::unique_ptr<Terminal> terminal_;
};

}  // namespace platform
