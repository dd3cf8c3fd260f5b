// What start-up tells the console for a terminal attaching from elsewhere: the call it offers,
// and how the call ended.
#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "support/door_harness.h"

namespace {

using testing_support::DoorHarness;

TEST(ConsoleOffer, ARemoteCallOffersItsNodeAndCallerOnceTheDropFileIsRead) {
    DoorHarness h;
    h.run(h.remoteCall());
    // Fatal when nothing was offered, because the next lines look inside the offer.
    ASSERT_TRUE(h.console.offered);
    EXPECT_EQ(h.console.offered->node, 0);
    EXPECT_EQ(h.console.offered->callerName, "Test Caller");
}

TEST(ConsoleOffer, ALocalCallOffersTheSysop) {
    DoorHarness h;
    h.run("LOCAL");
    ASSERT_TRUE(h.console.offered);
    EXPECT_EQ(h.console.offered->callerName, "Sysop");
}

TEST(ConsoleOffer, ACallThatCannotListenGoesOnAndTheSystemLogSaysWhy) {
    DoorHarness h;
    // Makes the offer fail as if permission had been refused. That must cost no more than one line
    // in the log: the call still reaches the menu prompt.
    h.console.offerFailsWith = EACCES;
    h.keys("\r");
    h.run(h.remoteCall());
    EXPECT_NE(h.screenText().find("Enter Choice"), std::string::npos) << h.screenText();
    // Checked fatally because the first line is read next; it also shows that the failure is
    // logged once and not repeated.
    ASSERT_EQ(h.log.lines.size(), 1u);
    EXPECT_NE(h.log.lines[0].find("no console can attach to this call: listen for a console on run/node0-1"),
              std::string::npos) << h.log.lines[0];
}

// A door started without any terminal: a local call, which only the sysop can play, ends before it
// shows or offers anything; a caller's call goes on, for a console to attach.
TEST(ConsoleOffer, WithoutAnyTerminalALocalCallEndsAtOnceAndACallersCallIsOffered) {
    struct Case {
        bool local;
        core::CallEnding ending;
        bool offered;
    } cases[] = {
        {true, core::CallEnding::NoTerminal, false},
        {false, core::CallEnding::CarrierLost, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.local ? "LOCAL" : "a caller's call");
        DoorHarness h;
        h.console.isHeadless = true;
        h.console.isWithoutAnyTerminal = true;
        // Gives the second case its end, CarrierLost. The local call has to end with NoTerminal
        // before this matters.
        h.hangUp();
        EXPECT_EQ(h.run(c.local ? "LOCAL" : h.remoteCall()), c.ending);
        EXPECT_EQ(h.console.offered.has_value(), c.offered);
        // Line breaks and spaces alone count as blank, so a screen on which nothing was printed
        // passes.
        bool blank = h.screenText().find_first_not_of("\n ") == std::string::npos;
        EXPECT_EQ(blank, !c.offered) << h.screenText();
    }
}

TEST(ConsoleOffer, AFailureBeforeTheDropFileOffersNothing) {
    DoorHarness h;
    // The configuration is missing, so start-up fails before it knows a drop file, and with it a
    // caller to offer.
    EXPECT_EQ(h.run("missing.cfg"), core::CallEnding::RunTimeError);
    EXPECT_FALSE(h.console.offered);
}

// The script sets up how the call will end, and `told` is the sentence the console must then hear.
struct EndingCase {
    const char* name;
    std::function<void(DoorHarness&)> script;
    std::string told;
};

class ConsoleHearsTheEnding : public ::testing::TestWithParam<EndingCase> {};

// Once, after the last screen.
TEST_P(ConsoleHearsTheEnding, InTheDoorsWords) {
    DoorHarness h;
    // Runs before the call starts: what it does to the harness has to be in place when run() gets
    // going.
    GetParam().script(h);
    h.run(h.remoteCall());
    // Exactly one ending, whichever way the call ended; the fatal check also guards the access
    // below.
    ASSERT_EQ(h.console.endings.size(), 1u);
    EXPECT_EQ(h.console.endings[0], GetParam().told);
}

// The last argument turns each name into part of the test's name, so names must be unique and free
// of blanks.
INSTANTIATE_TEST_SUITE_P(
    ConsoleOffer, ConsoleHearsTheEnding,
    ::testing::Values(
        EndingCase{"HangUp", [](DoorHarness& h) { h.hangUp(); }, "the caller hung up"},
        EndingCase{"F10", [](DoorHarness& h) { h.press(platform::SpecialKey::Function(10)); },
                   "the sysop sent the caller back to the BBS"},
        EndingCase{"Quit", [](DoorHarness& h) { h.callerSends("\rq\r"); }, "the caller quit through the main menu"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
