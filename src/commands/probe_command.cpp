// norvika-door --probe [--timeout S] [--parallel N] [--quiet] [--dir DIR]: tries each telnet address
// of the directory once, at most N at once, and notes in NORVIKA.SEEN beside it when each was tried
// and when it last answered; one summary line for cron. Status 0 when the probe ran, whatever the
// boards did; 1 when it could not (no directory, a lock not let go).
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "directory/directory_file.h"
#include "directory/probe_directory.h"
#include "directory/seen_file.h"
#include "commands/command_table.h"
#include "commands/directory_command_line.h"

namespace commands {
namespace {

constexpr double kLongestTimeout = 300;
constexpr long kMostParallel = 256;

// "10", "1.5": seconds above 0, up to five minutes.
double TimeoutOf(const std::string& text) {
    char* end = nullptr;
    double seconds = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(seconds) || seconds <= 0 ||
        seconds > kLongestTimeout || text.find_first_not_of("0123456789.") != std::string::npos)
        throw CommandMisused("--timeout takes the seconds a board has to answer, above 0 and up to 300, such as "
                             "--timeout 10; not " + text);
    return seconds;
}

std::size_t ParallelOf(const std::string& text) {
    char* end = nullptr;
    long count = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end != text.c_str() + text.size() || text.find_first_not_of("0123456789") != std::string::npos ||
        count < 1 || count > kMostParallel)
        throw CommandMisused("--parallel takes how many boards are tried at once, 1 to " +
                             std::to_string(kMostParallel) + "; not " + text);
    return static_cast<std::size_t>(count);
}

std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", seconds);
    return text;
}

// "149 tried: 97 answered, 40 refused, 12 no answer in 10 s"
std::string Summary(const directory::ProbeCounts& counts, double seconds) {
    if (counts.tried == 0)
        return "0 tried: no entry of the " + EntriesText(counts.entries) + " has a telnet address";
    std::string text = std::to_string(counts.tried) + " tried: " + std::to_string(counts.answered) + " answered, " +
                       std::to_string(counts.refused) + " refused, " + std::to_string(counts.silent) + " no answer in " +
                       SecondsText(seconds);
    if (counts.noSuchName > 0) text += ", " + std::to_string(counts.noSuchName) + " no such name";
    if (counts.unreachable > 0) text += ", " + std::to_string(counts.unreachable) + " unreachable";
    return text;
}

int Probe(const DirectoryCommandLine& line) {
    double seconds = line.values.count("--timeout") ? TimeoutOf(line.values.at("--timeout")) : 10;
    std::size_t parallel = line.values.count("--parallel") ? ParallelOf(line.values.at("--parallel")) : 32;
    platform::ProbeLimits limits{static_cast<int>(std::lround(seconds * 1000)), parallel};
    directory::ProbeCounts counts =
        directory::ProbeDirectory(directory::kDirectoryFileName, directory::kSeenFileName, limits,
                                  static_cast<std::int64_t>(std::time(nullptr)), CommandLockWait("--probe"));
    if (!counts.directoryExists)
        throw CommandRefused("there is no " + DirectoryFileWhere() + " to probe");
    if (!line.flags.count("--quiet")) std::printf("%s\n", Summary(counts, seconds).c_str());
    return kCommandDone;
}

int ProbeBoards(const CommandArguments& arguments) {
    return RunDirectoryCommand({"--probe", {"--quiet"}, 0, "nothing noted", Probe, kCommandFailed,
                                {"--timeout", "--parallel"}},
                               arguments);
}

}  // namespace

extern const DoorCommand kProbeCommand{"--probe [--timeout S] [--parallel N] [--quiet] [--dir DIR]",
                                       "try each telnet address; NORVIKA.SEEN notes it",
                                       ProbeBoards};

}  // namespace commands
