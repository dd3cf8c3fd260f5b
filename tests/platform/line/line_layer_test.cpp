// The layers over the caller's line (telnet, UTF-8) under a caller who sends without pause bytes
// that yield no character: each look takes what the line holds at that moment and no more, so the
// door gets back to its wait, its checks and its clock whatever keeps coming.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/line/telnet_line.h"
#include "platform/line/utf8_line.h"
#include "console/prompts.h"
#include "support/door_harness.h"

namespace {

// A line that always holds one more piece of the same bytes, up to a bound that a look taking
// everything would reach (then it has nothing, so that such a look still ends).
class EndlessLine final : public platform::CallerLine {
public:
    static constexpr std::size_t kPiece = 4096;
    static constexpr std::size_t kBound = 16 * 1024 * 1024;

    EndlessLine(std::string pattern, std::size_t& taken) : pattern_(std::move(pattern)), taken_(taken) {}
    void write(std::string_view) override {}
    void flush() override {}
    int waiting() override {
        if (left_ == 0 && taken_ < kBound) left_ = kPiece;
        return static_cast<int>(left_);
    }
    std::uint8_t readOne() override {
        --left_;
        return static_cast<std::uint8_t>(pattern_[taken_++ % pattern_.size()]);
    }
    bool carrierDetected() override { return true; }
    void drain() override {}
    void close() override {}

private:
    std::string pattern_;
    std::size_t& taken_;
    std::size_t left_ = 0;
};

struct Flood {
    const char* name;
    std::string pattern;
    bool telnet;
    bool utf8;
};

TEST(LineLayer, AFloodThatYieldsNothingIsTakenOneLookAtATime) {
    const std::vector<Flood> floods = {
        {"IAC NOP over telnet", "\xff\xf1", true, false},
        {"negotiation over telnet", "\xff\xfb\x01", true, false},
        {"lone continuation bytes in UTF-8", "\x80", false, true},
        {"emoji in UTF-8", "\xf0\x9f\x98\x80", false, true},
        {"emoji in UTF-8 over telnet", "\xf0\x9f\x98\x80", true, true},
    };
    for (const Flood& flood : floods) {
        SCOPED_TRACE(flood.name);
        std::size_t taken = 0;
        std::unique_ptr<platform::CallerLine> line = std::make_unique<EndlessLine>(flood.pattern, taken);
        if (flood.telnet) line = std::make_unique<platform::TelnetLine>(std::move(line));
        if (flood.utf8) line = std::make_unique<platform::Utf8Line>(std::move(line));
        for (int look = 1; look <= 3; ++look) {
            EXPECT_EQ(line->waiting(), 0);
            EXPECT_EQ(line->readOne(), 0);
            EXPECT_LE(taken, 2 * look * EndlessLine::kPiece) << "look " << look;
        }
    }
}

// A prompt under the flood: the host's request to end, the sysop's F10 and the inactivity limit
// act as if the line were quiet, the flood going on all the while. Its bytes are no input.
struct Ending {
    const char* name;
    std::function<void(testing_support::DoorHarness&)> script;
    core::CallEnding ending;
};

TEST(LineLayer, APromptUnderAFloodThatYieldsNothingEndsAsAtAQuietLine) {
    const std::vector<Ending> endings = {
        {"five minutes",
         [](testing_support::DoorHarness& h) {
             for (int minute = 0; minute < 6; ++minute) h.advance(60);
         },
         core::CallEnding::Inactive},
        {"SIGTERM", [](testing_support::DoorHarness& h) { h.then([&h] { h.waiter.termination = true; }); },
         core::CallEnding::EndRequested},
        {"F10", [](testing_support::DoorHarness& h) { h.press(platform::SpecialKey::Function(10)); },
         core::CallEnding::SentBack},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        testing_support::DoorHarness h;
        h.startRemote(false);
        std::size_t taken = 0;
        h.door.callerChannel =
            std::make_unique<platform::TelnetLine>(std::make_unique<EndlessLine>("\xff\xf1", taken));
        ending.script(h);
        EXPECT_EQ(h.call(console::ReadLine), ending.ending);
        EXPECT_LT(taken, EndlessLine::kBound) << "the call ended only once the flood had stopped";
        EXPECT_EQ(h.door.input.inputLine, "");
    }
}

}  // namespace
