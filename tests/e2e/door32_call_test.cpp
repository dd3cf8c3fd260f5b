// DOOR32 calls as today's Linux hosts make them: a telnet socket handed over as Mystic and
// Talisman do, and DOOR32.SYS without a handle on standard input and output as ENiGMA and
// Synchronet do; and what a caller's terminal shows of the door.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/call_files.h"
#include "e2e/caller_line.h"
#include "e2e/caller_title_screen.h"
#include "e2e/pty_terminal.h"
#include "e2e/socket_host.h"
#include "e2e/stdio_door.h"
#include "e2e/telnet_caller.h"
#include "e2e/temporary_directory.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using namespace telnet;

const std::string kMainMenuPrompt = "     Enter Choice >>>";
const std::string kSearchPrompt = "  ENTER CHOICE >>> ";
const std::string kTitleEnd = " to continue <--\r\n";

// A literal's bytes, NULs included.
template <std::size_t N>
std::string B(const char (&bytes)[N]) {
    return std::string(bytes, N - 1);
}

bool Contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// A telnet caller of a host that hands the door its socket.
class SocketCall : public testing::Test {
protected:
    void SetUp() override {
        caller = std::make_unique<TelnetCaller>(host.port());
        host.acceptCaller();
    }

    // DOOR32.SYS names the caller's socket, unless the test gives another handle.
    void start(Door32Call call = {}, const Environment& environment = {}) {
        if (call.handle == Door32Call{}.handle) call.handle = std::to_string(host.callerDescriptor());
        host.start(Door32SysFile(call), environment);
    }

    // Waits for `text` after everything expected so far.
    testing::AssertionResult expect(const std::string& text) {
        host.waitFor(*caller, [&] { return Contains(caller->received().substr(mark), text) || host.ended(); });
        std::size_t at = caller->received().find(text, mark);
        if (at == std::string::npos) return testing::AssertionFailure() << "never came: " << Visible(text) << "\n" << failure();
        mark = at + text.size();
        return testing::AssertionSuccess();
    }

    std::string failure() {
        return "caller received:\n" + Visible(caller->received()) + "\nstandard error: " + host.errorOutput() +
               "\ndoor.ERR: " + host.directory().read("door.ERR");
    }

    SocketHost host;
    std::unique_ptr<TelnetCaller> caller;
    std::size_t mark = 0;
};

// The caller's socket is known from DOOR32.SYS before the line settings fail: the caller is told
// one plain line on it, no telnet and no colour, and the door goes.
TEST_F(SocketCall, ACallThatCannotStartTellsTheCallerOnePlainLine) {
    Door32Call call;
    call.handle = std::to_string(host.callerDescriptor());
    host.start(Door32SysFile(call), {}, "fast");
    ASSERT_EQ(host.waitForExit(*caller), 1) << failure();
    host.waitFor(*caller, [&] { return caller->received().size() >= 53; });
    EXPECT_EQ(Visible(caller->received()), Visible("Norvika Door cannot start; the sysop has been told.\r\n"));
    EXPECT_TRUE(host.directory().exists("door.ERR"));
}

TEST_F(SocketCall, ServesATelnetCallerThroughAddListSearchAndQuit) {
    start();
    ASSERT_TRUE(expect(kTitleEnd));
    EXPECT_TRUE(IsCallerTitleScreen(caller->received(), true));
    // The door keeps the caller's socket and nothing else the host left open.
    EXPECT_TRUE(host.doorHolds(host.callerDescriptor()));
    EXPECT_FALSE(host.doorHolds(host.listeningDescriptor()));
    EXPECT_FALSE(host.doorHolds(host.otherCallersLine()));

    // The client agrees, late, to the host's greeting: nothing to answer. Enter comes as CR kNul.
    caller->send(kIac + kDo + kEcho + kIac + kDo + kSga + "\r" + kNul);
    ASSERT_TRUE(expect(kMainMenuPrompt));
    caller->send("A\r\n");
    ASSERT_TRUE(expect("Do you wish to Add a New BBS to the Listing? (Y/N)"));
    caller->send("Y\r" + kNul);
    ASSERT_TRUE(expect("BBS NAME: ["));
    // The client negotiates in the middle of the typing; the name has a 255 in it.
    caller->send("Ab" + kIac + kWill + kNaws + "cd" + kIac + kSb + kNaws + B("\x00\x50\x00\x19") + kIac + kSe + kIac + kIac + "e" +
                 kIac + kDo + kTimingMark + "\r" + kNul);
    const std::vector<std::pair<std::string, std::string>> fields = {
        {" PHONE NUMBER: XXX-", "555-555-0199"}, {"MAX BAUD RATE: [", "2400"}, {"SYSOP NAME: [", "Ann Sysop"},
        {"BBS TYPE: [", "Mystic"},                {"HOURS: [", "24 hours"},    {"NOTES: [", "Telnet only"}};
    for (const auto& [ruler, answer] : fields) {
        ASSERT_TRUE(expect(ruler));
        caller->send(answer + "\r\n");
    }
    ASSERT_TRUE(expect("Is this alright? (Y/n): "));
    caller->send("Y\r\n");
    ASSERT_TRUE(expect(kMainMenuPrompt));

    caller->send("V\r\n");
    ASSERT_TRUE(expect("Abcd\xff" "e"));
    ASSERT_TRUE(expect(" to continue <--"));
    caller->send("\r\n");
    ASSERT_TRUE(expect(kMainMenuPrompt));

    caller->send("S\r\n");
    ASSERT_TRUE(expect(kSearchPrompt));
    caller->send("B\r\n");
    ASSERT_TRUE(expect("ENTER STRING TO SEARCH FOR: "));
    caller->send("bcd\r\n");
    ASSERT_TRUE(expect("Abcd\xff" "e"));
    ASSERT_TRUE(expect(" to Continue or "));
    caller->send("\r\n");
    ASSERT_TRUE(expect(kSearchPrompt));
    caller->send("Q\r\n");
    ASSERT_TRUE(expect(kMainMenuPrompt));

    caller->send("Q\r\n");
    ASSERT_TRUE(expect("Now Returning to BBS"));
    EXPECT_EQ(host.waitForExit(*caller), 0) << failure();

    std::string record = host.directory().read("NORVIKA.DAT");
    ASSERT_EQ(record.size(), 166u) << Visible(record);
    EXPECT_EQ(record.substr(0, 30), "Abcd\xff" "e" + std::string(24, ' '));
    EXPECT_EQ(record.substr(30, 12), "555-555-0199");
    EXPECT_TRUE(host.directory().exists("BULLETIN.TXT"));
    EXPECT_TRUE(host.directory().exists("BULLETIN.ANS"));
    // Every 255 went out doubled: the name in the listing, the search hit and the echo.
    EXPECT_TRUE(Contains(caller->raw(), "Abcd\xff\xff" "e"));
    // Answered: the window size and the timing mark refused; not answered: the late agreement.
    const std::vector<std::string> commands = {kIac + kWill + kEcho, kIac + kWill + kSga, kIac + kDont + kNaws,
                                               kIac + kWont + kTimingMark};
    EXPECT_EQ(caller->commands(), commands);
}

enum class Going { Closes, Resets, ShutsDownSending };

void PrintTo(Going going, std::ostream* out) {
    *out << (going == Going::Closes ? "closes" : going == Going::Resets ? "resets" : "shuts down sending");
}

class CallerGoing : public SocketCall, public testing::WithParamInterface<Going> {};

TEST_P(CallerGoing, EndsTheCallWithinASecond) {
    start();
    ASSERT_TRUE(expect(kTitleEnd));
    auto goneAt = std::chrono::steady_clock::now();
    switch (GetParam()) {
    case Going::Closes: caller->hangUp(); break;
    case Going::Resets: caller->reset(); break;
    case Going::ShutsDownSending: caller->shutDownSending(); break;
    }
    ASSERT_EQ(host.waitForExit(*caller), 0) << failure();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(*host.endedAt() - goneAt);
    EXPECT_LT(took, 1500ms) << "the door ended " << took.count() << " ms after the caller went";
    EXPECT_FALSE(host.directory().exists("door.ERR"));
}

INSTANTIATE_TEST_SUITE_P(SocketCall, CallerGoing, testing::Values(Going::Closes, Going::Resets, Going::ShutsDownSending));

// The caller's client stops reading, the door's output piles up until the connection takes no
// more, and then the caller shuts its sending side: the call ends as soon as at a prompt.
TEST_F(SocketCall, AHalfCloseWhileTheDoorsOutputWaitsEndsTheCallWithinASecond) {
    // Little room on the way, so that the door's output soon waits.
    int room = 4096;
    setsockopt(host.callerDescriptor(), SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    setsockopt(caller->descriptor(), SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    start();
    ASSERT_TRUE(expect(kTitleEnd));
    caller->stopReading();
    // Enter at the title, then answers the main menu does not know: each one draws it again.
    std::string typeAhead = "\r";
    for (int i = 0; i < 200; ++i) typeAhead += "x\r";
    caller->send(typeAhead);
    int unread = -1;
    auto unchangedSince = std::chrono::steady_clock::now();
    ASSERT_TRUE(host.waitFor(*caller, [&] {
        int now = caller->unread();
        if (now != unread) {
            unread = now;
            unchangedSince = std::chrono::steady_clock::now();
        }
        return unread > 0 && std::chrono::steady_clock::now() - unchangedSince >= 200ms;
    })) << failure();
    ASSERT_FALSE(host.ended()) << failure();

    auto goneAt = std::chrono::steady_clock::now();
    caller->shutDownSending();
    ASSERT_EQ(host.waitForExit(*caller), 0) << failure();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(*host.endedAt() - goneAt);
    EXPECT_LT(took, 1500ms) << "the door ended " << took.count() << " ms after the caller went";
    EXPECT_FALSE(host.directory().exists("door.ERR"));
}

// A stream cut inside a negotiation, or a sub-negotiation that never ends, while the caller types a
// board's name: nothing of it reaches the directory, and the caller's going still ends the call at once.
TEST(SocketCallCut, InsideANegotiationNothingReachesTheDirectory) {
    const std::vector<std::string> typed = {
        "Evil" + kIac,
        "Evil" + kIac + kWill,
        "Evil" + kIac + kSb + kTtype + B("\x00xterm"),
        kIac + kSb + kTtype + B("\x00xterm") + "Evil Board\r\n555-555-0100\r\n2400\r\nSysop\r\nType\r\nHours\r\nNotes\r\nY\r\n",
    };
    for (const std::string& bytes : typed) {
        SCOPED_TRACE(Visible(bytes));
        SocketHost host;
        TelnetCaller caller(host.port());
        host.acceptCaller();
        Door32Call call;
        call.handle = std::to_string(host.callerDescriptor());
        host.start(Door32SysFile(call));
        auto shown = [&](const std::string& text) {
            return host.waitFor(caller, [&] { return Contains(caller.received(), text) || host.ended(); }) && !host.ended();
        };
        ASSERT_TRUE(shown(kTitleEnd));
        caller.send("\r" + kNul);
        ASSERT_TRUE(shown(kMainMenuPrompt));
        caller.send("A\r\nY\r\n");
        ASSERT_TRUE(shown("BBS NAME: ["));
        std::size_t before = caller.received().size();
        caller.send(bytes);
        host.waitFor(caller, [&] { return false; }, 300ms);
        auto goneAt = std::chrono::steady_clock::now();
        caller.hangUp();
        ASSERT_EQ(host.waitForExit(caller), 0);
        EXPECT_LT(*host.endedAt() - goneAt, 1500ms);
        EXPECT_EQ(host.directory().read("NORVIKA.DAT"), "");
        EXPECT_FALSE(Contains(caller.received().substr(before), "Board"));
    }
}

TEST_F(SocketCall, TheTitleStartsAtTheTopOfAnXtermScreenWhateverWasOnIt) {
    start();
    ASSERT_TRUE(expect(kTitleEnd));
    VirtualScreen screen;
    std::string hostScreen;
    for (int line = 1; line <= 40; ++line) hostScreen += "the host's menu, line " + std::to_string(line) + "\r\n";
    screen.feed(hostScreen.data(), hostScreen.size());  // the cursor is on the bottom row
    // A BBS terminal shows one character for each byte of code page 437: here, each is a #.
    std::string title = caller->received();
    for (char& c : title)
        if (static_cast<unsigned char>(c) >= 0x80) c = '#';
    screen.feed(title.data(), title.size());
    auto text = [&](int row) {
        std::string shown;
        for (int column = 1; column <= kColumns; ++column) {
            VTermScreenCell cell = screen.cell(row, column);
            shown += cell.chars[0] == 0 ? ' ' : static_cast<char>(cell.chars[0]);
        }
        return shown.substr(0, shown.find_last_not_of(' ') + 1);
    };
    EXPECT_EQ(text(1), "");
    EXPECT_EQ(text(2), std::string(12, ' ') + std::string(55, '#'));  // the rule, box-drawing characters
    EXPECT_EQ(text(14), std::string(23, ' ') + "--> Press [ENTER] to continue <--");
    for (int row = 15; row <= kRows; ++row) EXPECT_EQ(text(row), "") << "row " << row;
}

// NORVIKA_CALLER_CHARSET=auto: the door asks the caller's terminal, here libvterm, which shows the
// bytes either as UTF-8 or as a code page 437 terminal does (one character for every byte above
// 127; libvterm's own 8-bit mode takes bytes 128 to 159 for control codes, as no BBS terminal
// does), or does not answer at all. The caller presses Enter before the answer: it is kept, and
// answers the title.
struct AskedTerminal {
    const char* name;
    bool utf8;
    bool answers;
};

void PrintTo(const AskedTerminal& terminal, std::ostream* out) { *out << terminal.name; }

class AskedCharset : public SocketCall, public testing::WithParamInterface<AskedTerminal> {
protected:
    static void Collect(const char* bytes, std::size_t length, void* replies) {
        static_cast<std::string*>(replies)->append(bytes, length);
    }
};

TEST_P(AskedCharset, TheTerminalsAnswerChoosesTheCharacterSetAndTypingMeanwhileIsKept) {
    const AskedTerminal& terminal = GetParam();
    std::string replies;
    VirtualScreen screen(terminal.answers ? &AskedCharset::Collect : nullptr, &replies);
    std::size_t shown = 0;
    bool typed = false;
    // The terminal shows what has come and answers; the caller types Enter once the question is there.
    auto show = [&] {
        std::string fresh = caller->received().substr(shown);
        shown = caller->received().size();
        if (!terminal.utf8)
            for (char& c : fresh)
                if (static_cast<unsigned char>(c) >= 0x80) c = '#';
        screen.feed(fresh.data(), fresh.size());
        if (!typed && Contains(caller->received(), "\x1b[6n")) {
            caller->send("\r" + replies);
            typed = true;
        }
    };
    start({}, {{"NORVIKA_CALLER_CHARSET", "auto"}});
    ASSERT_TRUE(host.waitFor(*caller, [&] {
        show();
        return Contains(caller->received(), kMainMenuPrompt) || host.ended();
    })) << failure();
    ASSERT_FALSE(host.ended()) << failure();
    // The question from the start of a row, then that row's first columns blanked again.
    EXPECT_EQ(caller->received().rfind("\r\xe2\x94\x80\x1b[6n\r       \r", 0), 0u) << failure();
    // The menu box's top left corner.
    bool utf8Sent = Contains(caller->received(), "\xe2\x94\x8c");
    bool cp437Sent = Contains(caller->received(), "\xda");
    EXPECT_EQ(utf8Sent, terminal.utf8 && terminal.answers) << failure();
    EXPECT_EQ(cp437Sent, !(terminal.utf8 && terminal.answers)) << failure();
}

INSTANTIATE_TEST_SUITE_P(SocketCall, AskedCharset,
                         testing::Values(AskedTerminal{"a UTF-8 terminal", true, true},
                                         AskedTerminal{"a code page 437 terminal", false, true},
                                         AskedTerminal{"a terminal that never answers", true, false}));

// The bad handles of DOOR32.SYS: the door's standard error is refused; one the door did not
// inherit is no handle, and the call goes to COM1's line.
TEST_F(SocketCall, AHandleOfTheDoorsStandardErrorIsARunTimeError) {
    Door32Call call;
    call.handle = "2";
    start(call);
    ASSERT_EQ(host.waitForExit(*caller), 1) << failure();
    EXPECT_TRUE(Contains(host.directory().read("door.ERR"), "ERROR 52 at line 2"));
    EXPECT_EQ(caller->received(), "");
}

// A host that names its own listening port in DOOR32.SYS has made a mistake the sysop must see.
TEST_F(SocketCall, AHandleOfTheHostsListeningSocketIsARunTimeError) {
    Door32Call call;
    call.handle = std::to_string(host.listeningDescriptor());
    start(call);
    ASSERT_EQ(host.waitForExit(*caller), 1) << failure();
    std::string log = host.directory().read("door.ERR");
    EXPECT_TRUE(Contains(log, "ERROR 52 at line 2")) << failure();
    EXPECT_EQ(caller->received(), "");
}

TEST_F(SocketCall, AHandleTheDoorDidNotInheritTakesComOne) {
    CallerLine line;
    Door32Call call;
    call.handle = "99999";
    start(call, {{"NORVIKA_COM1", line.devicePath()}});
    ASSERT_TRUE(WaitUntil({caller.get(), &line}, [&] { return Contains(line.received(), kTitleEnd) || host.ended(); }))
        << failure();
    EXPECT_TRUE(IsCallerTitleScreen(line.received(), true));
    EXPECT_EQ(caller->received(), "");
    EXPECT_FALSE(host.doorHolds(host.callerDescriptor()));
}

// A caller who sends, without pause, bytes that yield no character: a thread writes them for as
// long as it lives, while the test reads what the door sends.
class Flood {
public:
    Flood(int descriptor, const std::string& pattern, bool socket) : descriptor_(descriptor), socket_(socket) {
        while (piece_.size() < 65536) piece_ += pattern;
        thread_ = std::thread([this] { run(); });
    }
    ~Flood() {
        stop_ = true;
        thread_.join();
    }
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;
    long long sent() const { return sent_; }

private:
    void run() {
        std::size_t at = 0;  // a piece cut short goes on where it stopped, so the pattern stays whole
        while (!stop_) {
            const char* from = piece_.data() + at;
            std::size_t count = piece_.size() - at;
            ssize_t n = socket_ ? ::send(descriptor_, from, count, MSG_NOSIGNAL | MSG_DONTWAIT)
                                : ::write(descriptor_, from, count);
            if (n > 0) {
                sent_ += n;
                at = (at + static_cast<std::size_t>(n)) % piece_.size();
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                pollfd p{descriptor_, POLLOUT, 0};
                ::poll(&p, 1, 1);
            } else {
                return;
            }
        }
    }

    int descriptor_;
    bool socket_;
    std::string piece_;
    std::atomic<bool> stop_{false};
    std::atomic<long long> sent_{0};
    std::thread thread_;
};

// The host's SIGTERM ends the call at once although the flood goes on: telnet commands, and a
// UTF-8 caller's characters that code page 437 does not have or bytes that are no UTF-8.
struct FloodCase {
    const char* name;
    std::string pattern;
    const char* charset;
};

void PrintTo(const FloodCase& flood, std::ostream* out) { *out << flood.name; }

class FloodingCaller : public SocketCall, public testing::WithParamInterface<FloodCase> {};

TEST_P(FloodingCaller, SigtermEndsTheCallWithinTwoSecondsWhileTheFloodGoesOn) {
    // Room for much on the way: the door never finds the connection empty while the flood goes on.
    int room = 8 << 20;
    setsockopt(host.callerDescriptor(), SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    setsockopt(caller->descriptor(), SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    start({}, {{"NORVIKA_CALLER_CHARSET", GetParam().charset}});
    ASSERT_TRUE(expect(kTitleEnd));
    Flood flood(caller->descriptor(), GetParam().pattern, true);
    host.waitFor(*caller, [] { return false; }, 300ms);
    ASSERT_FALSE(host.ended()) << failure();
    auto signalledAt = std::chrono::steady_clock::now();
    host.signal(SIGTERM);
    ASSERT_EQ(host.waitForExit(*caller), 0) << failure();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(*host.endedAt() - signalledAt);
    EXPECT_LT(took, 2000ms) << "the door ended " << took.count() << " ms after SIGTERM";
    EXPECT_GT(flood.sent(), 0);
    EXPECT_FALSE(host.directory().exists("door.ERR"));
}

INSTANTIATE_TEST_SUITE_P(SocketCall, FloodingCaller,
                         testing::Values(FloodCase{"IAC NOP", kIac + "\xf1", "cp437"},
                                         FloodCase{"emoji", "\xf0\x9f\x98\x80", "utf-8"},
                                         FloodCase{"lone continuation bytes", "\x80", "utf-8"}));

// Hosts that run the door on standard input and output, the caller's pty there.
class StdioDoor32Call : public testing::Test {
protected:
    void start(const std::string& door32, const Environment& extra = {}) {
        host.write("door32.sys", door32);
        host.write("door.cfg", WithLine(ConfigurationFile("ENiGMA", (host / "door32.sys").string()), 5, "DOOR32"));
        Environment environment = extra;
        environment["NORVIKA_COM1"] = "stdio";
        door.start({(host / "door.cfg").string()}, environment);
    }
    bool waitFor(const std::string& text) {
        return door.waitFor([&] { return Contains(line.received(), text) || door.ended(); }) && !door.ended();
    }
    std::string failure() const { return door.report(); }

    CallerLine line;
    TemporaryDirectory host;
    StdioDoor door{line};
};

TEST_F(StdioDoor32Call, EnigmaAndSynchronetFilesBringTheTitleScreenOnStdio) {
    for (std::string hostName : {"enigma", "synchronet"}) {
        SCOPED_TRACE(hostName);
        CallerLine line;
        TemporaryDirectory host;
        StdioDoor door{line};
        host.write("door32.sys", SharedDropFile(hostName + "/door32.sys"));
        host.write("door.cfg", WithLine(ConfigurationFile("Home", (host / "door32.sys").string()), 5, "DOOR32"));
        door.start({(host / "door.cfg").string()}, {{"NORVIKA_COM1", "stdio"}});
        ASSERT_TRUE(door.waitFor([&] { return Contains(line.received(), kTitleEnd) || door.ended(); }));
        EXPECT_TRUE(IsCallerTitleScreen(line.received(), true)) << Visible(line.received());
        line.hangUp();
        EXPECT_EQ(door.waitForExit(), 0);
    }
}

TEST_F(StdioDoor32Call, Utf8CallerSeesTheMenuBoxRight) {
    Door32Call call;
    call.handle = "-1";
    start(Door32SysFile(call), {{"NORVIKA_CALLER_CHARSET", "utf-8"}});
    ASSERT_TRUE(waitFor(kTitleEnd)) << failure();
    std::size_t title = line.received().size();
    line.send("\r");
    ASSERT_TRUE(waitFor(kMainMenuPrompt)) << failure();
    VirtualScreen screen;
    std::string menu = line.received().substr(title);
    screen.feed(menu.data(), menu.size());
    auto row = [&](int r) {
        std::string shown;
        for (int column = 1; column <= kColumns; ++column) {
            VTermScreenCell cell = screen.cell(r, column);
            char32_t c = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
            std::u32string one(1, c);
            shown += c < 0x80 ? std::string(1, static_cast<char>(c)) : [&] {
                std::string utf8;
                if (c < 0x800) {
                    utf8 += static_cast<char>(0xC0 | (c >> 6));
                } else {
                    utf8 += static_cast<char>(0xE0 | (c >> 12));
                    utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                }
                utf8 += static_cast<char>(0x80 | (c & 0x3F));
                return utf8;
            }();
        }
        return shown.substr(0, shown.find_last_not_of(' ') + 1);
    };
    auto repeat = [](const std::string& piece, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += piece;
        return text;
    };
    const std::string blanks(23, ' ');
    EXPECT_EQ(row(6), blanks + "┌─ Norvika Door 3.20 " + repeat("─", 9) + "┐");
    EXPECT_EQ(row(7), blanks + "│" + std::string(29, ' ') + "│ █");
    EXPECT_EQ(row(8), blanks + "│ <A>dd a BBS to the Listing  │ █");
    EXPECT_EQ(row(13), blanks + "└" + repeat("─", 29) + "┘ █");
    EXPECT_EQ(row(14), blanks + " " + repeat("▀", 32));
    // No byte of code page 437 above 127 reaches a UTF-8 terminal as it is.
    for (unsigned char c : {0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9, 0xDB, 0xDF})
        EXPECT_FALSE(Contains(menu, std::string(1, static_cast<char>(c)) + " ")) << int(c);
}

// A host that converts the door's output for a UTF-8 caller but passes on the caller's typing as
// it is (NORVIKA_CALLER_CHARSET=utf-8-input): the name typed in UTF-8 is stored and echoed in code
// page 437, and so is a byte a code page 437 terminal typed.
struct TypedName {
    const char* what;
    std::string typed;
    std::string stored;
};

void PrintTo(const TypedName& name, std::ostream* out) { *out << name.what; }

class Utf8InputCaller : public StdioDoor32Call, public testing::WithParamInterface<TypedName> {};

TEST_P(Utf8InputCaller, StoresAndEchoesTheNameInCodePage437) {
    Door32Call call;
    call.handle = "-1";
    start(Door32SysFile(call), {{"NORVIKA_CALLER_CHARSET", "utf-8-input"}});
    ASSERT_TRUE(waitFor(kTitleEnd)) << failure();
    line.send("\r");
    ASSERT_TRUE(waitFor(kMainMenuPrompt)) << failure();
    line.send("A\r");
    ASSERT_TRUE(waitFor("(Y/N)")) << failure();
    line.send("Y\r");
    ASSERT_TRUE(waitFor("BBS NAME: [")) << failure();
    std::size_t nameAt = line.received().size();
    line.send(GetParam().typed + "\r");
    for (const char* ruler : {" PHONE NUMBER: ", "MAX BAUD RATE: [", "SYSOP NAME: [", "BBS TYPE: [", "HOURS: [", "NOTES: ["}) {
        ASSERT_TRUE(waitFor(ruler)) << failure();
        line.send("x\r");
    }
    ASSERT_TRUE(waitFor("Is this alright? (Y/n): ")) << failure();
    std::string echo = line.received().substr(nameAt);
    EXPECT_TRUE(Contains(echo, GetParam().stored + "\r\n")) << Visible(echo);
    EXPECT_FALSE(Contains(echo, "\xc3")) << Visible(echo);
    std::size_t shownAt = line.received().size();
    line.send("Y\r");
    ASSERT_TRUE(waitFor("Enter Choice >>>")) << failure();
    line.send("Q\r");
    ASSERT_TRUE(waitFor("Now Returning to BBS")) << failure();
    EXPECT_EQ(door.waitForExit(), 0) << failure();
    std::string record = door.directory().read("NORVIKA.DAT");
    ASSERT_EQ(record.size(), 166u) << failure();
    EXPECT_EQ(Visible(record.substr(0, GetParam().stored.size())), Visible(GetParam().stored));
    EXPECT_EQ(record.substr(GetParam().stored.size(), 30 - GetParam().stored.size()),
              std::string(30 - GetParam().stored.size(), ' '));
    EXPECT_FALSE(Contains(line.received().substr(shownAt), "\xe2\x94")) << "the output was converted";
}

INSTANTIATE_TEST_SUITE_P(StdioDoor32Call, Utf8InputCaller,
                         testing::Values(TypedName{"Utf8Accents", "\x43\x61\x66\xc3\xa9\x20\x5a\xc3\xbc\x72\x69\x63\x68",
                                                   "\x43\x61\x66\x82\x20\x5a\x81\x72\x69\x63\x68"},
                                         TypedName{"ALoneCodePage437Byte", "Caf\x82", "Caf\x82"}),
                         [](const auto& info) { return std::string(info.param.what); });

// The same on a pty: a UTF-8 caller's emoji, without pause.
TEST_F(StdioDoor32Call, SigtermEndsTheCallWithinTwoSecondsWhileAUtf8CallerFloodsEmoji) {
    Door32Call call;
    call.handle = "-1";
    start(Door32SysFile(call), {{"NORVIKA_CALLER_CHARSET", "utf-8"}});
    ASSERT_TRUE(waitFor(kTitleEnd)) << failure();
    Flood flood(line.descriptor(), "\xf0\x9f\x98\x80", false);
    door.waitFor([] { return false; }, 300ms);
    ASSERT_FALSE(door.ended()) << failure();
    auto signalledAt = std::chrono::steady_clock::now();
    door.signal(SIGTERM);
    ASSERT_EQ(door.waitForExit(), 0) << failure();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(*door.endedAt() - signalledAt);
    EXPECT_LT(took, 2000ms) << "the door ended " << took.count() << " ms after SIGTERM";
    EXPECT_GT(flood.sent(), 0);
}

// A raw socket as standard input and output (no telnet, as a host that handles telnet itself gives
// it): a 255 the caller sends is the caller's character, echoed once, and nothing is answered.
TEST(RawSocketOnStdio, StaysRaw) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    TemporaryDirectory host;
    TemporaryDirectory directory;
    Door32Call call;
    call.handle = "-1";
    host.write("door32.sys", Door32SysFile(call));
    host.write("door.cfg", WithLine(ConfigurationFile("Home", (host / "door32.sys").string()), 5, "DOOR32"));
    DoorCommand command({(host / "door.cfg").string()}, {{"NORVIKA_COM1", "stdio"}}, directory.path(), kUtf8Locale);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setsid();
        if (dup2(ends[1], STDIN_FILENO) < 0 || dup2(ends[1], STDOUT_FILENO) < 0) _exit(127);
        command.execute();
    }
    DoorProcess door;
    door.adopt(pid);
    ::close(ends[1]);
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    struct Socket final : Endpoint {
        int fd;
        std::string got;
        int descriptor() const override { return fd; }
        void drain() override {
            char buffer[4096];
            for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
        }
    } caller;
    caller.fd = ends[0];
    ASSERT_TRUE(WaitUntil({&caller}, [&] { return Contains(caller.got, kTitleEnd) || door.ended(); }));
    std::size_t title = caller.got.size();
    ASSERT_TRUE(WriteAll(ends[0], "\xff\xfb\x1f"));
    ASSERT_TRUE(WaitUntil({&caller}, [&] { return caller.got.size() >= title + 2 || door.ended(); }));
    WaitUntil({&caller}, [&] { return false; }, 200ms);
    EXPECT_EQ(caller.got.substr(title), "\xff\xfb");  // echoed as typed: no doubling, no refusal
    ::close(ends[0]);
    WaitUntil({&caller}, [&] { return door.ended(); });
    EXPECT_EQ(door.status(), 0);
}

}  // namespace
}  // namespace e2e
