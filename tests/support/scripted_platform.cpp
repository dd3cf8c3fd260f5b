#include "support/scripted_platform.h"

#include "platform/system_error.h"

#include <algorithm>
#include <cstdio>

#include "core/run_time_error.h"

namespace testing_support {

void ScriptedConsole::readPresses() {
    for (; !pressed.empty(); pressed.pop_front()) {
        platform::SpecialKey key = pressed.front();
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
    if (trappedKeys.empty() && pressWhen) {
        if (auto key = pressWhen()) press(*key);
        readPresses();
    }
    if (trappedKeys.empty()) return std::nullopt;
    platform::SpecialKey key = trappedKeys.front();
    trappedKeys.pop_front();
    return key;
}

std::string ScriptedClock::timeText() {
    char text[64];
    long s = ((secondsOfDay % 86400) + 86400) % 86400;
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return text;
}

void ScriptedLine::write(std::string_view bytes) {
    record_->sent.append(bytes);
    record_->unflushed.append(bytes);
}

void ScriptedLine::flush() {
    if (record_->unflushed.empty()) return;
    record_->flushes.push_back(record_->unflushed);
    record_->unflushed.clear();
    ++record_->writes;
}

std::uint8_t ScriptedLine::readOne() {
    std::uint8_t c = record_->received.front();
    record_->received.pop_front();
    return c;
}

std::unique_ptr<platform::CallerLine> ScriptedLineOpener::open(const platform::PortSettings& settings) {
    const char* parity = "NEOMS";
    record->portText = settings.port + ":" + std::to_string(settings.speed) + "," +
                       parity[static_cast<int>(settings.parity)] + "," + std::to_string(settings.dataBits) + "," +
                       std::to_string(settings.stopBits);
    if (failWith) throw platform::SystemError(platform::SystemError::Step::Open, "open the caller's line", settings.port, *failWith);
    return std::make_unique<ScriptedLine>(record);
}

platform::Sightings ScriptedWaiter::wait(std::span<const int>, int timeoutMs) {
    ++waits;
    lastTimeoutMs = timeoutMs;
    if (steps.empty()) throw ScriptExhausted{};
    Step step = std::move(steps.front());
    steps.pop_front();
    step();
    return {};
}

}  // namespace testing_support
