#pragma once
// The door as a child process: what it is started with, and its life, which never outlasts the test.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/wait_until.h"

namespace e2e {

// Variables to set, or to unset when without a value, over the test's own environment.
using Environment = std::map<std::string, std::optional<std::string>>;

// The locale the sysop's terminal runs in.
inline const std::string kUtf8Locale = "C.UTF-8";
inline const std::string kPlainLocale = "C";

// The door the tests start: the build's, or another build of it (the one a package installs) that
// NORVIKA_DOOR_UNDER_TEST names.
std::string DoorUnderTest();

// What the door's environment starts from: the test's own (its locale and terminal set, `environment`
// over it), or nothing but `environment`, as a host gives a door an environment of the door's entry
// alone.
enum class Inheritance { TestsOwn, Nothing };

// Everything the door's process is started with, made ready before the fork so that the child only
// changes directory and executes.
class DoorCommand {
public:
    // The door's executable, unless `program` names another (a host's door script, run by /bin/sh).
    DoorCommand(const std::vector<std::string>& arguments, const Environment& environment,
                const std::filesystem::path& workingDirectory, const std::string& locale,
                const std::string& program = DOOR_EXECUTABLE, Inheritance inheritance = Inheritance::TestsOwn);
    [[noreturn]] void execute() const;

private:
    std::string directory_;
    std::vector<std::string> argumentTexts_;
    std::vector<std::string> environmentTexts_;
    std::vector<char*> argv_;
    std::vector<char*> envp_;
};

// A started door: killed with its process group and reaped when the object goes.
class DoorProcess {
public:
    DoorProcess() = default;
    ~DoorProcess();
    DoorProcess(const DoorProcess&) = delete;
    DoorProcess& operator=(const DoorProcess&) = delete;

    void adopt(pid_t pid) { pid_ = pid; }
    // Sends it a signal, as a host would: to the door alone, not to what it started.
    void signal(int number);
    // Kills it, should it still run, and reaps it.
    void stop();
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Whether it has ended; reaps it without waiting.
    bool ended();
    // Sends it a signal, as a BBS host or a dropped line does, while it runs.
    void signal(int number) const;
    // Whether it has the file open.
    bool holdsOpen(const std::filesystem::path& path) const;
    // Its exit status; a death by signal as 128 plus the signal's number, as the shell gives it.
    std::optional<int> status() const { return status_; }
    std::optional<std::chrono::steady_clock::time_point> endedAt() const { return endedAt_; }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::optional<std::chrono::steady_clock::time_point> endedAt_;
};

// Writes all of the bytes to a non-blocking descriptor, waiting while it is full; false when the far
// side has gone or has read nothing for the whole patience.
bool WriteAll(int descriptor, const std::string& bytes);

}  // namespace e2e
