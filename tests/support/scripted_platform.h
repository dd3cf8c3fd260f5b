#pragma once
// A platform for scenario tests: console keys, caller bytes, the clock and hang-ups come from a
// script, one step each time the door waits with nothing to do.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/system/system_error.h"
#include "platform/platform.h"
#include "support/special_key_names.h"

namespace testing_support {

// The door waited and the script had nothing more for it.
struct ScriptExhausted {};

class ScriptedConsole final : public platform::Console {
public:
    void present(const platform::TextScreen& screen) override { presented = screen; ++presentCount; }
    std::optional<std::string> takeKey() override;
    void trapKeys(const std::vector<platform::SpecialKey>& keys) override { trapped = keys; }
    std::optional<platform::SpecialKey> takeTrappedKey() override;
    bool headless() const override { return isHeadless; }
    bool withoutAnyTerminal() const override { return isWithoutAnyTerminal; }
    void suspend() override { ++suspendCount; }
    void resume() override { ++resumeCount; }
    void offerAttachment(const platform::CallDescription& call) override {
        if (offerFailsWith != 0) throw platform::SystemError(platform::SystemError::Step::Open, "listen for a console on", "run/node0-1", offerFailsWith);
        offered = call;
    }
    void tellCallEnded(std::string_view how) override { endings.emplace_back(how); }

    // A special key pressed on the keyboard. Like a terminal's bytes it is read at the door's next
    // look for a key: a press of a trapped key if it is trapped then, else the ordinary key it gives.
    void press(platform::SpecialKey key) { pressed.push_back(key); }

    std::deque<std::string> keys;
    std::deque<platform::SpecialKey> pressed;       // not yet read
    std::deque<platform::SpecialKey> trappedKeys;   // read, presses of trapped keys
    std::vector<platform::SpecialKey> trapped;
    // Asked at every look for a trapped key when none waits: lets a test press a key at the
    // moment the door reaches a given point of its output.
    std::function<std::optional<platform::SpecialKey>()> pressWhen;
    platform::TextScreen presented;
    int presentCount = 0;
    int suspendCount = 0;
    int resumeCount = 0;
    bool isHeadless = false;
    bool isWithoutAnyTerminal = false;  // headless too, for the door's own terminal not being there
    std::optional<platform::CallDescription> offered;  // what the call offered for attaching
    int offerFailsWith = 0;                             // errno with which offering fails, or 0
    std::vector<std::string> endings;                   // how the call ended, as attached consoles hear it

private:
    void readPresses();
};

class ScriptedClock final : public platform::Clock {
public:
    platform::LocalTime now() override;
    long secondsOfDayUtc() override { return (((secondsOfDay - utcOffsetMinutes * 60L) % 86400) + 86400) % 86400; }
    void set(int hours, int minutes, int seconds) { secondsOfDay = hours * 3600 + minutes * 60 + seconds; }
    void advance(long seconds) { secondsOfDay = (secondsOfDay + seconds) % 86400; }
    // The local zone's offset changes (daylight saving begins or ends): the local time of day
    // moves by the difference, the time in UTC does not.
    void changeZone(int newUtcOffsetMinutes) {
        advance((newUtcOffsetMinutes - utcOffsetMinutes) * 60L + 86400);
        utcOffsetMinutes = newUtcOffsetMinutes;
    }

    long secondsOfDay = 12 * 3600;  // the local time of day
    int utcOffsetMinutes = 0;
    std::string date = "03-14-1991";
};

// What a scripted caller's line saw; it outlives the line, which the door owns and closes.
struct LineRecord {
    std::string portText;  // the settings the line was opened with, as port:speed,parity,data,stop
    std::string sent;          // every byte the door wrote, in order
    std::vector<std::string> flushes;  // the bytes of each flush
    std::deque<std::uint8_t> received;
    bool carrier = true;
    bool closed = false;  // closed as a line closes: drained, DTR kept raised
    int writes = 0;
    std::string unflushed;
    std::function<void(const std::string&)> onFlush;  // told the bytes of each flush as it happens
};

class ScriptedLine final : public platform::CallerLine {
public:
    explicit ScriptedLine(std::shared_ptr<LineRecord> record) : record_(std::move(record)) {}
    void write(std::string_view bytes) override;
    void flush() override;
    int waiting() override { return static_cast<int>(record_->received.size()); }
    std::uint8_t readOne() override;
    bool carrierDetected() override { return record_->carrier; }
    void drain() override { flush(); }
    void close() override { flush(); record_->closed = true; }

private:
    std::shared_ptr<LineRecord> record_;
};

class ScriptedLineOpener final : public platform::LineOpener {
public:
    std::unique_ptr<platform::CallerLine> open(const platform::PortSettings& settings) override;
    // A line when the descriptor is one of `inherited`, else none.
    std::unique_ptr<platform::CallerLine> openHandedOver(int descriptor, const platform::PortSettings& settings) override;
    bool onStandardStreams(const std::string&) const override { return comIsStdio; }
    void closeInheritedExcept(int keep) override { keptOpen.push_back(keep); }

    std::shared_ptr<LineRecord> record = std::make_shared<LineRecord>();
    std::optional<int> failWith;  // an errno to refuse the open with
    std::vector<int> inherited;   // the descriptors the host handed over
    bool comIsStdio = false;      // NORVIKA_COM1=stdio
    std::optional<int> handedOver;  // the descriptor a line was opened on
    std::vector<int> keptOpen;    // what each closing of the inherited descriptors kept
};

// The system log: every line the door reported.
class ScriptedSystemLog final : public platform::SystemLog {
public:
    void error(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

class ScriptedShell final : public platform::Shell {
public:
    void run() override {
        ++runs;
        if (during) during();
    }
    int runs = 0;
    std::function<void()> during;
};

class ScriptedWaiter;

// One step of a script.
using Step = std::function<void()>;

class ScriptedWaiter final : public platform::Waiter {
public:
    // Sees nothing of the descriptors: the scripted line needs no telling.
    platform::Sightings wait(std::span<const int>, int timeoutMs) override;
    bool terminationRequested() const override { return termination; }
    bool hangUpSignalled() const override { return hangUp; }
    std::deque<Step> steps;
    bool termination = false;
    bool hangUp = false;
    int waits = 0;
    int lastTimeoutMs = 0;
};

}  // namespace testing_support
