/*
 * Stands in for the door's console, clock, caller's line and waiter with in-memory state that a
 * test sets and reads back. Each wait runs one queued step, which may press keys, queue caller
 * bytes or move the clock, and the door meets the result at its next look. Lines share one record
 * with their opener, so what was sent stays readable after a line is destroyed.
 */
#include <algorithm>
#include <cstdio>

#include "platform/system/system_error.h"
#include "core/run_time_error.h"
#include "support/scripted_platform.h"

namespace testing_support {

void ScriptedConsole::readPresses() {
    for (; !pressed.empty(); pressed.pop_front()) {
        platform::SpecialKey key = pressed.front();
        // Trapping is judged when the press is read, not when it was made; an untrapped key with
        // no ordinary form is dropped.
        if (std::find(trapped.begin(), trapped.end(), key) != trapped.end()) {
            trappedKeys.push_back(key);
        } else if (auto ordinary = platform::OrdinaryKey(key)) {
            keys.push_back(*ordinary);
        }
    }
}

std::optional<std::string> ScriptedConsole::takeKey() {
    readPresses();
    if (keys.empty()) return std::nullopt;
    std::string key = keys.front();
    keys.pop_front();
    return key;
}

std::optional<platform::SpecialKey> ScriptedConsole::takeTrappedKey() {
    readPresses();
    // Asked only when no trapped key waits; its press goes through the same sorting, so an
    // untrapped one lands in `keys`.
    if (trappedKeys.empty() && pressWhen) {
        if (auto key = pressWhen()) press(*key);
        readPresses();
    }
    if (trappedKeys.empty()) return std::nullopt;
    platform::SpecialKey key = trappedKeys.front();
    trappedKeys.pop_front();
    return key;
}

platform::LocalTime ScriptedClock::now() {
    // The second modulo keeps negative times in range: -60 becomes 86340, which is 23:59:00.
    long s = ((secondsOfDay % 86400) + 86400) % 86400;
    platform::LocalTime time;
    std::sscanf(date.c_str(), "%d-%d-%d", &time.month, &time.day, &time.year);
    time.hour = static_cast<int>(s / 3600);
    time.minute = static_cast<int>(s / 60 % 60);
    time.second = static_cast<int>(s % 60);
    time.utcOffsetMinutes = utcOffsetMinutes;
    return time;
}

void ScriptedLine::write(std::string_view bytes) {
    record_->sent.append(bytes);
    record_->unflushed.append(bytes);
}

void ScriptedLine::flush() {
    // An empty flush leaves no entry, so the flushes made by drain() and close() add nothing by
    // themselves.
    if (record_->unflushed.empty()) return;
    record_->flushes.push_back(record_->unflushed);
    if (record_->onFlush) record_->onFlush(record_->unflushed);
    record_->unflushed.clear();
    ++record_->writes;
}

std::uint8_t ScriptedLine::readOne() {
    // Needs waiting() > 0 first: front() on an empty deque is undefined.
    std::uint8_t c = record_->received.front();
    record_->received.pop_front();
    return c;
}

namespace {

std::string PortText(const platform::PortSettings& settings) {
    // Indexed by the parity's numeric value, so 0 gives "COM1:2400,N,8,1".
    const char* parity = "NEOMS";
    return settings.port + ":" + std::to_string(settings.speed) + "," + parity[static_cast<int>(settings.parity)] +
           "," + std::to_string(settings.dataBits) + "," + std::to_string(settings.stopBits);
}

}  // namespace

std::unique_ptr<platform::CallerLine> ScriptedLineOpener::openHandedOver(int descriptor,
                                                                         const platform::PortSettings& settings) {
    if (std::find(inherited.begin(), inherited.end(), descriptor) == inherited.end()) return nullptr;
    handedOver = descriptor;
    record->portText = PortText(settings);
    return std::make_unique<ScriptedLine>(record);
}

std::unique_ptr<platform::CallerLine> ScriptedLineOpener::open(const platform::PortSettings& settings) {
    // Recorded before the failure check, so a refused open still shows its settings.
    record->portText = PortText(settings);
    if (failWith) throw platform::SystemError(platform::SystemError::Step::Open, "open the caller's line", settings.port, *failWith);
    return std::make_unique<ScriptedLine>(record);
}

platform::Sightings ScriptedWaiter::wait(std::span<const int>, int timeoutMs) {
    ++waits;
    lastTimeoutMs = timeoutMs;
    if (steps.empty()) throw ScriptExhausted{};
    // Taken off the queue before it runs, so a step may queue more steps or throw without being
    // run again.
    Step step = std::move(steps.front());
    steps.pop_front();
    step();
    return {};
}

}  // namespace testing_support
