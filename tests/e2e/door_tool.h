#pragma once
// The door's own commands as a sysop's shell or a cron job runs them: no terminal, standard input
// empty or given, standard output and error kept apart.
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/door_process.h"
#include "e2e/temporary_directory.h"

namespace e2e {

struct ToolOptions {
    std::string input;                   // standard input, then its end
    std::optional<rlim_t> largestFile;   // RLIMIT_FSIZE: a write past it fails, as on a full disk
    std::string locale = kUtf8Locale;
    Environment environment;
    std::string outputPath;              // standard output goes there (such as /dev/full), not to a file of the test's
    std::optional<uid_t> user;           // run as this user (the test runs as root then)
    std::string program = DOOR_EXECUTABLE;  // another copy of the door: one that `user` may run
};

struct ToolRun {
    std::optional<int> status;  // nothing when it had not ended within the patience
    std::string output;
    std::string errors;
};

// A command of the door run in `folder`, with a life that never outlasts the test.
class DoorTool {
public:
    DoorTool(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
             const ToolOptions& options = {});
    ~DoorTool() { process_.stop(); }
    DoorTool(const DoorTool&) = delete;
    DoorTool& operator=(const DoorTool&) = delete;

    bool ended() { return process_.ended(); }
    pid_t pid() const { return process_.pid(); }
    void signal(int number) { process_.signal(number); }
    // Waits for its end; its status, output and errors as they stand then.
    ToolRun finish(std::chrono::milliseconds timeout = kPatience);
    std::string errorsSoFar() const { return ReadWholeFile(streams_ / "stderr"); }

private:
    TemporaryDirectory streams_;
    DoorProcess process_;
};

// Runs the command to its end.
ToolRun RunTool(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                const ToolOptions& options = {});

}  // namespace e2e
