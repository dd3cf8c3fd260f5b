// Asking the caller's terminal whether it speaks UTF-8: the answer among the caller's typing, no
// answer, and the host's request to end while the door waits.
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/line/charset_probe.h"

namespace {

using Clock = std::chrono::steady_clock;

// The caller's terminal: what the door sent, and what the terminal sends, one piece at each wait
// of the door; every wait moves the clock by its whole timeout.
struct Terminal {
    std::string sent;
    std::deque<std::string> pieces;
    std::string piece;
    Clock::time_point now{};
    std::vector<int> timeouts;
    bool termination = false;
    bool carrier = true;
};

class TerminalLine final : public platform::CallerLine {
public:
    explicit TerminalLine(Terminal& terminal) : terminal_(terminal) {}
    void write(std::string_view bytes) override { terminal_.sent.append(bytes); }
    void flush() override {}
    int waiting() override { return static_cast<int>(terminal_.piece.size()); }
    std::uint8_t readOne() override {
        auto byte = static_cast<std::uint8_t>(terminal_.piece.front());
        terminal_.piece.erase(0, 1);
        return byte;
    }
    bool carrierDetected() override { return terminal_.carrier; }
    void drain() override {}
    void close() override {}

private:
    Terminal& terminal_;
};

class TerminalWaiter final : public platform::Waiter {
public:
    explicit TerminalWaiter(Terminal& terminal) : terminal_(terminal) {}
    platform::Sightings wait(std::span<const int>, int timeoutMs) override {
        terminal_.timeouts.push_back(timeoutMs);
        terminal_.now += std::chrono::milliseconds(timeoutMs);
        if (!terminal_.pieces.empty()) {
            terminal_.piece += terminal_.pieces.front();
            terminal_.pieces.pop_front();
        }
        return {};
    }
    bool terminationRequested() const override { return terminal_.termination; }

private:
    Terminal& terminal_;
};

platform::CharsetAnswer Ask(Terminal& terminal) {
    TerminalLine line(terminal);
    TerminalWaiter waiter(terminal);
    return platform::AskCallersCharset(line, waiter, [&terminal] { return terminal.now; });
}

const std::string kProbe = "\r\xe2\x94\x80\x1b[6n";
const std::string kErase = "\r       \r";

struct Case {
    const char* name;
    std::vector<std::string> pieces;  // what the terminal sends, a piece at each wait
    bool utf8;
    std::string typed;
    std::string left = "";  // what the line still holds for the door to read as it comes
};

TEST(CharsetProbe, TheTerminalsAnswerDecidesAndTheCallersTypingIsKept) {
    const std::vector<Case> cases = {
        {"a UTF-8 terminal", {"\x1b[1;2R"}, true, ""},
        {"a code page 437 terminal", {"\x1b[25;4R"}, false, ""},
        {"a terminal that shows something else", {"\x1b[3;3R"}, false, ""},
        {"an answer cut into pieces", {"\x1b[", "12;", "2", "R"}, true, ""},
        {"typing before and after the answer", {"ab\r", "\x1b[1;2Rc"}, true, "ab\r", "c"},
        {"a key's escape sequence before the answer", {"\x1b[A\x1b[1;2R"}, true, "\x1b[A"},
        {"an escape alone, then the answer", {"\x1b", "\x1b[1;4R"}, false, "\x1b"},
        {"no answer at all, only typing", {"x", "", "\x1b[", ""}, false, "x\x1b["},
        {"nothing at all", {}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Terminal terminal;
        terminal.pieces.assign(c.pieces.begin(), c.pieces.end());
        Clock::time_point start = terminal.now;
        platform::CharsetAnswer answer = Ask(terminal);
        EXPECT_EQ(answer.utf8, c.utf8);
        EXPECT_EQ(answer.typed, c.typed);
        EXPECT_EQ(terminal.piece, c.left);
        EXPECT_EQ(terminal.sent, kProbe + kErase);
        // Never longer than two seconds, and the door looks again at least every tenth of a second.
        EXPECT_LE(terminal.now - start, std::chrono::milliseconds(2000));
        for (int timeout : terminal.timeouts) EXPECT_LE(timeout, 100);
    }
}

TEST(CharsetProbe, NoAnswerIsCodePage437AfterTwoSeconds) {
    Terminal terminal;
    Clock::time_point start = terminal.now;
    EXPECT_FALSE(Ask(terminal).utf8);
    EXPECT_EQ(terminal.now - start, std::chrono::milliseconds(2000));
}

TEST(CharsetProbe, TheHostsRequestToEndEndsTheWaitAndAHangUpEndsItWithCodePage437) {
    Terminal ending;
    ending.pieces = {"", "", ""};
    TerminalLine line(ending);
    TerminalWaiter waiter(ending);
    EXPECT_THROW(platform::AskCallersCharset(line, waiter,
                                             [&ending] {
                                                 if (ending.timeouts.size() == 2) ending.termination = true;
                                                 return ending.now;
                                             }),
                 platform::WaitInterrupted);

    Terminal gone;
    gone.carrier = false;
    EXPECT_FALSE(Ask(gone).utf8);
    EXPECT_TRUE(gone.timeouts.empty());
}

}  // namespace
