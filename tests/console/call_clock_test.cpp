// The call clock: the time limit, its one warning, and calls that run past midnight.
#include <gtest/gtest.h>

#include "console/call_clock.h"
#include "console/output.h"
#include "console/prompts.h"
#include "support/door_harness.h"

namespace {

using testing_support::CallResult;
using testing_support::DoorHarness;

const std::string kTimeUp = "TIME LIMIT EXCEEDED!";

// Ends one line on the door, which is where these tests see the time limit act. The result is
// either a normal return or the reason the call ended.
CallResult FinishLine(DoorHarness& h) {
    return h.call([](core::Door& d) { console::EndLine(d); });
}

bool Shows(const DoorHarness& h, const std::string& text) { return h.screenText().find(text) != std::string::npos; }

// Text that gives no number counts as zero minutes, so the time is already over when the first
// line ends. The line break still goes out before the notice.
TEST(TimeLimit, MinutesThatAreNoNumberEndTheCallAtTheFirstLine) {
    for (std::string minutes : {"0", "", "lots"}) {
        DoorHarness h;
        h.startRemote(false, minutes);
        EXPECT_EQ(FinishLine(h), core::CallEnding::TimeUp) << minutes;
        EXPECT_EQ(h.callerBytes(), "\r\n" + kTimeUp + "\r") << minutes;
    }
}

// The limit runs one minute short of the number given, so "1" ends at the very second the call
// starts. That second itself is still in time; the next one is past the end.
TEST(TimeLimit, OneMinuteEndsAtTheFirstLineASecondLater) {
    DoorHarness h;
    h.startRemote(false, "1");
    EXPECT_EQ(FinishLine(h), CallResult::Returned());
    h.clock.advance(1);
    EXPECT_EQ(FinishLine(h), core::CallEnding::TimeUp);
    EXPECT_TRUE(Shows(h, kTimeUp));
}

TEST(TimeLimit, FiveMinutesWarnOnceAfterTheFirstMinute) {
    DoorHarness h;
    h.startRemote(false, "5");  // ends 240 s from now; the warning is due after 60 s
    h.clock.advance(60);
    // At exactly 60 s the warning is not shown yet; it takes one second more, as with the end of
    // the call.
    EXPECT_EQ(FinishLine(h), CallResult::Returned());
    EXPECT_FALSE(Shows(h, "MINUTES REMAINING"));
    h.clock.advance(1);
    EXPECT_EQ(FinishLine(h), CallResult::Returned());
    EXPECT_TRUE(Shows(h, "** YOU HAVE 2 MINUTES REMAINING!! **"));
    EXPECT_NE(h.callerBytes().find("\x07\r** YOU HAVE 2 MINUTES REMAINING!! **\r"), std::string::npos);
    std::size_t sent = h.callerBytes().size();
    h.clock.advance(60);
    EXPECT_EQ(FinishLine(h), CallResult::Returned());
    EXPECT_EQ(h.callerBytes().substr(sent), "\r\n");  // no second warning
}

// With 3 minutes the call ends 120 s from now. The warning comes 180 s before the end, as in the
// test above, so it is already due at the first line.
TEST(TimeLimit, ThreeMinutesWarnAtOnceAndLocalCallsGetNoBell) {
    DoorHarness h;
    h.startLocal("3");
    EXPECT_EQ(FinishLine(h), CallResult::Returned());
    EXPECT_TRUE(Shows(h, "** YOU HAVE 2 MINUTES REMAINING!! **"));
    EXPECT_EQ(h.door.screen.bells(), 0);
    EXPECT_TRUE(h.callerBytes().empty());
}

TEST(TimeLimit, AnIdlePromptPastTheEndIsNotCutOffUntilTheNextLine) {
    DoorHarness h;
    h.startLocal("2");
    // The limit of 2 minutes ran out after 60 s, yet waiting at a prompt does not look at it, so
    // the x typed at 200 s is still taken.
    h.advance(200).keys("x\r");
    EXPECT_EQ(h.call(console::ReadLine), core::CallEnding::TimeUp);  // the line end after Enter ends the call
    EXPECT_TRUE(Shows(h, kTimeUp));
    EXPECT_EQ(h.door.input.inputLine, "x");
}

TEST(Midnight, TheTimeOfDayCountsOnPastMidnight) {
    DoorHarness h;
    h.clock.set(23, 59, 50);
    // 23:59:50 is 86390 s into the day. Twenty seconds later the clock reads 00:00:10, and the
    // count goes on to 86400 + 10 instead of falling back to 10.
    EXPECT_EQ(console::SecondsSinceMidnight(h.door), 86390);
    h.clock.advance(20);
    EXPECT_EQ(console::SecondsSinceMidnight(h.door), 86410);
    h.clock.advance(12 * 3600);
    EXPECT_EQ(console::SecondsSinceMidnight(h.door), 86410 + 12 * 3600);
    h.clock.advance(12 * 3600);  // the next midnight
    EXPECT_EQ(console::SecondsSinceMidnight(h.door), 2 * 86400 + 10);
}

TEST(Midnight, TheTimeLimitHoldsAcrossMidnight) {
    DoorHarness h;
    h.clock.set(23, 30, 0);
    h.startRemote(false, "61");  // 60 minutes: ends at 00:30
    h.clock.advance(45 * 60);    // 00:15
    EXPECT_EQ(FinishLine(h), CallResult::Returned());
    // Columns 76 to 79 of row 24 show the minutes left: from 00:15 to 00:30 is 15.
    EXPECT_EQ(h.row(24).substr(75, 4), " 15 ");
    h.clock.advance(15 * 60 + 1);
    EXPECT_EQ(FinishLine(h), core::CallEnding::TimeUp);
    EXPECT_TRUE(Shows(h, kTimeUp));
}

// As a bare time of day 00:10 comes before 23:55. Counted on past midnight it is 87000 s against
// an end at 86100 s, so the call is over.
TEST(Midnight, AnEndBeforeMidnightStillEndsACallThatRunsPastIt) {
    DoorHarness h;
    h.clock.set(23, 50, 0);
    h.startRemote(false, "6");  // ends 23:55
    h.clock.advance(20 * 60);   // 00:10
    EXPECT_EQ(FinishLine(h), core::CallEnding::TimeUp);
    EXPECT_TRUE(Shows(h, kTimeUp));
}

// Daylight saving moves the local clock by an hour; a caller's time is the time that passed.
TEST(TimeLimit, HoldsWhenTheLocalZoneChangesItsOffset) {
    struct Case {
        const char* change;
        int before, after;  // the local zone's offset from UTC, in minutes
    };
    for (const Case& c : {Case{"summer time ends", 120, 60}, Case{"summer time begins", 60, 120}}) {
        SCOPED_TRACE(c.change);
        DoorHarness h;
        h.clock.utcOffsetMinutes = c.before;
        h.clock.set(1, 50, 0);
        h.startRemote(false, "31");  // 30 minutes
        h.clock.advance(5 * 60);
        h.clock.changeZone(c.after);
        // Fifteen of the 30 minutes have passed whichever way the zone moved. Reckoned by the
        // local clock, 75 minutes would be left when summer time ends, and the call would be 45
        // minutes over when it begins.
        h.clock.advance(10 * 60);  // 15 minutes on
        EXPECT_EQ(FinishLine(h), CallResult::Returned());
        EXPECT_EQ(h.row(24).substr(75, 4), " 15 ");
        h.clock.advance(15 * 60);
        EXPECT_EQ(FinishLine(h), CallResult::Returned());
        h.clock.advance(1);
        EXPECT_EQ(FinishLine(h), core::CallEnding::TimeUp);
    }
}

TEST(Midnight, InactivityHoldsAcrossMidnight) {
    DoorHarness h;
    h.clock.set(23, 58, 0);
    h.startRemote(false);
    // Together 301 s, one more than the five minutes allowed, with midnight falling inside the
    // first step.
    h.advance(180).advance(121);
    EXPECT_EQ(h.call(console::ReadLine), core::CallEnding::Inactive);
    EXPECT_TRUE(Shows(h, "No input in 5 minutes!"));
}

TEST(NumberText, LeadingBlankOrMinus) {
    EXPECT_EQ(console::NumberText(59), " 59");
    EXPECT_EQ(console::NumberText(0), " 0");
    EXPECT_EQ(console::NumberText(-2), "-2");
}

// The number at the start of the text counts and what follows it is ignored, so -5x gives -5.
TEST(NumericValue, TextWithoutANumberCountsAsZero) {
    EXPECT_EQ(console::NumericValue(" 30"), 30);
    EXPECT_EQ(console::NumericValue("-5x"), -5);
    EXPECT_EQ(console::NumericValue("abc"), 0);
    EXPECT_EQ(console::NumericValue("30.5"), 30.5);
    EXPECT_EQ(console::NumericValue(""), 0);
    // Five thousand nines lie far beyond the range of a double, so just the sign of the result is
    // checked.
    EXPECT_EQ(console::NumericValue(std::string(5000, '9')) > 0, true);
}

}  // namespace

namespace {

// The wall clock's reading as the door writes it: TIME$ and DATE$, zero-padded, the month first.
TEST(ClockTexts, AreTheDosFormsOfTheReading) {
    struct Case {
        platform::LocalTime time;
        std::string timeText;
        std::string dateText;
    };
    // Second 60, a leap second, is written as it stands and not carried into the next minute.
    const Case cases[] = {
        {{1999, 1, 2, 3, 4, 5}, "03:04:05", "01-02-1999"},
        {{2026, 12, 31, 23, 59, 60}, "23:59:60", "12-31-2026"},
        {{1980, 1, 1, 0, 0, 0}, "00:00:00", "01-01-1980"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(console::TimeText(c.time), c.timeText);
        EXPECT_EQ(console::DateText(c.time), c.dateText);
    }
}

}  // namespace
