#pragma once
// The door as a Linux BBS host runs a native door: the caller's pty as its standard input and output,
// and no controlling terminal, so there is no sysop's console to draw on.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "e2e/caller_line.h"
#include "e2e/door_process.h"
#include "e2e/temporary_directory.h"

namespace e2e {

class StdioDoor {
public:
    explicit StdioDoor(CallerLine& line) : line_(line) {}
    ~StdioDoor() { process_.stop(); }
    StdioDoor(const StdioDoor&) = delete;
    StdioDoor& operator=(const StdioDoor&) = delete;

    const TemporaryDirectory& directory() const { return directory_; }
    // Standard error too is the caller's line, as a host that hands a door one pty for all three
    // gives it; call before start().
    void sendErrorsToTheLine() { errorsOnTheLine_ = true; }
    void start(const std::vector<std::string>& arguments, const Environment& environment = {},
               const std::string& program = DOOR_EXECUTABLE, Inheritance inheritance = Inheritance::TestsOwn);

    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = kPatience);
    std::optional<int> waitForExit(std::chrono::milliseconds timeout = kPatience);
    std::optional<std::chrono::steady_clock::time_point> endedAt() const { return process_.endedAt(); }
    bool ended() { return process_.ended(); }
    pid_t pid() const { return process_.pid(); }
    void signal(int number) const { process_.signal(number); }
    bool holdsOpen(const std::filesystem::path& path) const { return process_.holdsOpen(path); }
    // What the door wrote to its standard error, which goes to neither the caller nor the directory.
    std::string errorOutput() const { return ReadWholeFile(errorFiles_ / "stderr"); }
    // What a failing test shows: what the caller received, the door's standard error and door.ERR.
    std::string report() const;

private:
    CallerLine& line_;
    TemporaryDirectory directory_;
    TemporaryDirectory errorFiles_;
    DoorProcess process_;
    bool errorsOnTheLine_ = false;
};

}  // namespace e2e
