// The console that terminals attach to from elsewhere, door side, over real sockets: what a
// console and a view are sent, the keys that come back, one console at a time, a slow one, the
// shell, the end of the call, and the quiet in between.
#include <poll.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/attach/attached_console.h"
#include "platform/attach/call_link.h"
#include "platform/attach/console_wire.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;
using wire::Type;

class AttachedConsoleTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "norvika-attach-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch = pattern;
        setenv("NORVIKA_RUN_DIR", (scratch / "run").c_str(), 1);
        console.offerAttachment({5, "Ann Caller"});
        screen.print("Title");
        console.present(screen);
    }
    void TearDown() override {
        console.restore();
        unsetenv("NORVIKA_RUN_DIR");
        fs::remove_all(scratch);
    }

    // A terminal's end that has said hello; the door has looked once.
    std::unique_ptr<CallLink> connect(wire::Mode mode) {
        auto link = std::make_unique<CallLink>(console.socketPath());
        link->send(Type::Hello, wire::HelloBody(mode));
        settle();
        return link;
    }

    // The door's look at its console, as every turn of its waits makes one.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            pollfd ready{console.waitDescriptor(), POLLIN, 0};
            poll(&ready, 1, 20);
            console.present(screen);
        }
    }

    // Every message that has come, without waiting for more than a moment.
    static std::vector<wire::Message> received(CallLink& link) {
        std::vector<wire::Message> messages;
        while (auto message = link.await(50)) messages.push_back(*message);
        return messages;
    }

    static std::vector<Type> types(const std::vector<wire::Message>& messages) {
        std::vector<Type> found;
        for (const auto& m : messages) found.push_back(m.type);
        return found;
    }

    bool waitDescriptorReady() const {
        pollfd ready{console.waitDescriptor(), POLLIN, 0};
        return poll(&ready, 1, 0) > 0;
    }

    fs::path scratch;
    AttachedConsole console;
    TextScreen screen;
};

TEST_F(AttachedConsoleTest, ListensUnderTheNodeAndProcess) {
    EXPECT_EQ(fs::path(console.socketPath()).filename(), "node5-" + std::to_string(getpid()));
    EXPECT_TRUE(fs::is_socket(console.socketPath()));
    EXPECT_TRUE(console.headless());
}

// The caller's first bytes come before anything of the console: the call offered sets up no
// socket until the door's next look (the first wait), and is listening from then on.
TEST_F(AttachedConsoleTest, AnOfferedCallListensFromTheNextLookOn) {
    AttachedConsole later;
    later.offerAttachment({6, "Bob Caller"});
    EXPECT_TRUE(later.socketPath().empty());
    EXPECT_EQ(later.waitDescriptor(), -1);
    EXPECT_FALSE(fs::exists(scratch / "run" / ("node6-" + std::to_string(getpid()))));
    later.present(screen);
    EXPECT_EQ(fs::path(later.socketPath()).filename(), "node6-" + std::to_string(getpid()));
    EXPECT_TRUE(fs::is_socket(later.socketPath()));
    EXPECT_GE(later.waitDescriptor(), 0);
    later.restore();
    EXPECT_FALSE(fs::exists(scratch / "run" / ("node6-" + std::to_string(getpid()))));
}

TEST_F(AttachedConsoleTest, AConsoleIsWelcomedTrappedAndShownTheScreenAsItStands) {
    console.trapKeys({SpecialKey::Function(2), SpecialKey::Alt('d')});
    auto link = connect(wire::Mode::Attach);
    auto messages = received(*link);
    ASSERT_EQ(types(messages), (std::vector<Type>{Type::Status, Type::Traps, Type::Screen}));
    auto status = wire::ParseStatus(messages[0].body);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->node, 5u);
    EXPECT_EQ(status->callerName, "Ann Caller");
    EXPECT_EQ(status->directory, fs::current_path().string());
    EXPECT_EQ(wire::ParseKeyList(messages[1].body)->size(), 2u);
    auto look = wire::ParseScreen(messages[2].body);
    ASSERT_TRUE(look);
    EXPECT_EQ(look->cells[0].character, 'T');
    EXPECT_FALSE(console.headless());
}

TEST_F(AttachedConsoleTest, AQueryIsAnsweredAndClosed) {
    auto link = connect(wire::Mode::Query);
    auto messages = received(*link);
    ASSERT_EQ(types(messages), std::vector<Type>{Type::Status});
    EXPECT_FALSE(link->receive());  // closed
    EXPECT_TRUE(console.headless());
}

TEST_F(AttachedConsoleTest, KeysComeAsTheDoorTrapsThem) {
    console.trapKeys({SpecialKey::Function(2)});
    auto link = connect(wire::Mode::Attach);
    received(*link);
    link->send(Type::TrappedKey, wire::SpecialKeyBody(SpecialKey::Function(2)));
    // Not trapped: the ordinary key it gives, as on the door's own terminal.
    link->send(Type::TrappedKey, wire::SpecialKeyBody(SpecialKey::Function(7)));
    link->send(Type::TrappedKey, wire::SpecialKeyBody(SpecialKey::Alt('q')));
    link->send(Type::Key, "a");
    settle();
    EXPECT_TRUE(console.trappedKeyWaiting());
    EXPECT_EQ(console.keyTimeoutMs(), 0);
    EXPECT_EQ(console.takeTrappedKey(), SpecialKey::Function(2));
    EXPECT_FALSE(console.takeTrappedKey());
    EXPECT_EQ(console.takeKey(), std::string("\0A", 2));
    EXPECT_EQ(console.takeKey(), "a");
    EXPECT_FALSE(console.takeKey());
    EXPECT_EQ(console.keyTimeoutMs(), -1);
}

// The console waits for the echo of what it typed: that screen goes at once, not a moment later.
TEST_F(AttachedConsoleTest, TheEchoOfTheConsolesOwnKeyGoesAtOnce) {
    auto link = connect(wire::Mode::Attach);
    received(*link);
    link->send(Type::Key, "a");
    settle();
    ASSERT_EQ(console.takeKey(), "a");
    screen.print("a");
    console.present(screen);
    EXPECT_EQ(console.keyTimeoutMs(), -1) << "the echo waits";
    EXPECT_EQ(types(received(*link)), std::vector<Type>{Type::Screen});

    // What the caller made waits its moment, as before.
    screen.print("b");
    console.present(screen);
    EXPECT_GE(console.keyTimeoutMs(), 1);
}

TEST_F(AttachedConsoleTest, KeysOfAConsoleThatDetachedAreGoneWithIt) {
    auto link = connect(wire::Mode::Attach);
    link->send(Type::Key, "a");
    link->send(Type::Detach);
    settle();
    EXPECT_TRUE(console.headless());
    EXPECT_FALSE(console.takeKey());
}

TEST_F(AttachedConsoleTest, OneConsoleAtATimeAndViewsBesideIt) {
    auto first = connect(wire::Mode::Attach);
    auto second = connect(wire::Mode::Attach);
    auto refusal = received(*second);
    ASSERT_EQ(types(refusal), std::vector<Type>{Type::Refused});
    EXPECT_NE(refusal[0].body.find("a console is attached already (process " + std::to_string(getpid()) + ")"),
              std::string::npos) << refusal[0].body;
    auto view = connect(wire::Mode::Watch);
    EXPECT_EQ(types(received(*view)), (std::vector<Type>{Type::Status, Type::Screen}));
    // Once the console has gone, the next one is let in.
    first.reset();
    settle();
    auto third = connect(wire::Mode::Attach);
    EXPECT_EQ(types(received(*third)).front(), Type::Status);
}

// Views are many but never so many that the sysop's console, or a look from --nodes, finds no room.
TEST_F(AttachedConsoleTest, SixteenViewsLeaveRoomForTheConsoleAndForAQuery) {
    std::vector<std::unique_ptr<CallLink>> views;
    for (int i = 0; i < 16; ++i) {
        views.push_back(connect(wire::Mode::Watch));
        ASSERT_EQ(types(received(*views.back())), (std::vector<Type>{Type::Status, Type::Screen})) << "view " << i + 1;
    }
    auto oneTooMany = connect(wire::Mode::Watch);
    auto refusal = received(*oneTooMany);
    ASSERT_EQ(types(refusal), std::vector<Type>{Type::Refused});
    EXPECT_NE(refusal[0].body.find("16 views"), std::string::npos) << refusal[0].body;

    auto sysop = connect(wire::Mode::Attach);
    EXPECT_EQ(types(received(*sysop)), (std::vector<Type>{Type::Status, Type::Traps, Type::Screen}));
    auto query = connect(wire::Mode::Query);
    auto answer = received(*query);
    ASSERT_EQ(types(answer), std::vector<Type>{Type::Status});
    auto status = wire::ParseStatus(answer[0].body);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->consoleAttached);
    EXPECT_EQ(status->watchers, 16);
}

TEST_F(AttachedConsoleTest, OnlyAChangedScreenIsSentAndNothingWakesTheDoorMeanwhile) {
    auto link = connect(wire::Mode::Attach);
    received(*link);
    console.present(screen);
    console.present(screen);
    EXPECT_TRUE(received(*link).empty());
    EXPECT_FALSE(waitDescriptorReady()) << "an attached console that does nothing wakes the door";

    // A new screen goes out a moment later, once the door is back in its wait, which ends for it.
    screen.print("!");
    console.present(screen);
    EXPECT_GE(console.keyTimeoutMs(), 1);
    settle();
    EXPECT_EQ(types(received(*link)), std::vector<Type>{Type::Screen});
    EXPECT_EQ(console.keyTimeoutMs(), -1);
    EXPECT_FALSE(waitDescriptorReady());
}

TEST_F(AttachedConsoleTest, WithNobodyAttachedANewScreenWakesNothing) {
    screen.print("!");
    console.present(screen);
    EXPECT_EQ(console.keyTimeoutMs(), -1);
    EXPECT_FALSE(waitDescriptorReady());
}

TEST_F(AttachedConsoleTest, ASlowConsoleGetsTheLatestScreenNotEveryOne) {
    auto link = connect(wire::Mode::Attach);
    received(*link);
    for (int i = 0; i < 300; ++i) {
        screen.print(std::to_string(i) + " ");
        console.present(screen);
    }
    // It reads now: some screens were never sent, and the last it gets is the latest.
    std::vector<wire::Message> messages;
    for (int turn = 0; turn < 20; ++turn) {
        auto more = received(*link);
        messages.insert(messages.end(), more.begin(), more.end());
        console.present(screen);
    }
    ASSERT_FALSE(messages.empty());
    EXPECT_LT(messages.size(), 300u);
    auto last = wire::ParseScreen(messages.back().body);
    ASSERT_TRUE(last);
    TextScreen shown;
    wire::ShowLook(*last, shown, false);
    EXPECT_EQ(shown.rowText(screen.row()), screen.rowText(screen.row()));
    EXPECT_FALSE(console.headless());
}

TEST_F(AttachedConsoleTest, TheShellRunsAtTheConsoleAndTheDoorWaitsForIt) {
    auto link = connect(wire::Mode::Attach);
    received(*link);
    std::vector<Type> heard;
    std::thread terminal([&] {
        while (auto message = link->await(2000)) {
            heard.push_back(message->type);
            if (message->type == Type::RunShell) {
                link->send(Type::ShellDone);
                return;
            }
        }
    });
    EXPECT_TRUE(console.runAttachedShell());
    terminal.join();
    EXPECT_EQ(heard, std::vector<Type>{Type::RunShell});
}

TEST_F(AttachedConsoleTest, WithoutAConsoleThereIsNoShellToRun) {
    auto view = connect(wire::Mode::Watch);
    EXPECT_FALSE(console.runAttachedShell());
}

TEST_F(AttachedConsoleTest, TheEndIsToldAfterTheLastScreenAndTheSocketGoes) {
    auto link = connect(wire::Mode::Attach);
    auto view = connect(wire::Mode::Watch);
    received(*link);
    received(*view);
    screen.print(" Carrier Dropped");
    console.present(screen);
    std::string path = console.socketPath();
    console.tellCallEnded("the caller hung up");
    EXPECT_FALSE(fs::exists(path));
    for (CallLink* end : {link.get(), view.get()}) {
        auto messages = received(*end);
        ASSERT_EQ(types(messages), (std::vector<Type>{Type::Screen, Type::CallEnded}));
        EXPECT_EQ(messages[1].body, "the caller hung up");
        EXPECT_FALSE(end->receive());
    }
}

}  // namespace
