// The sysop's directory commands, each run as a cron job or a script runs it (output to /dev/null),
// beside starting /bin/true: on a directory of 999 entries --list, --import of another board's 999
// entries as JSON and --export --html; on a file of 10,000 records --list and --check.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "measurements.h"
#include "remote_call.h"
#include "scratch_directory.h"

extern char** environ;

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 31;
constexpr int kEntries = 999;
// A command on the largest directory costs at most this many times starting the smallest program.
constexpr double kCommandGoal = 5.0;
// --list and --check read a file of 10,000 records in large reads: at most this many times.
constexpr int kManyRecords = 10000;
constexpr double kLargeFileGoal = 3.0;

std::string Padded(const std::string& text, std::size_t width) { return (text + std::string(width, ' ')).substr(0, width); }

// 999 boards, every other one with a telnet address in its notes.
std::string Records(const std::string& prefix) {
    std::string bytes;
    for (int k = 1; k <= kEntries; ++k) {
        std::string n = std::to_string(k);
        bytes += Padded(prefix + " board " + n, 30) + Padded(prefix.substr(0, 1) + "1-555-" + n, 12) + Padded("9600", 4) +
                 Padded("Sysop " + n, 30) + Padded("WILDCAT", 10) + Padded("24 HRS", 10) +
                 Padded(k % 2 ? "telnet " + prefix + n + ".example.org:2323 <open> & free" : "Fidonet 1:234/" + n, 70);
    }
    return bytes;
}

void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw BenchFailure("cannot write " + path.string());
}

// fork, exec and wait for a program in the folder, its output to /dev/null; milliseconds. A status
// above `mostStatus` is a failure (--check says 1 of a file it finds unsound).
double Run(const std::filesystem::path& folder, std::vector<std::string> arguments, int mostStatus = 0) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::string capacity = "NORVIKA_CAPACITY=999";
    std::vector<char*> environment;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("NORVIKA_CAPACITY=", 0) != 0) environment.push_back(*e);
    environment.push_back(capacity.data());
    environment.push_back(nullptr);
    auto start = Clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0) _exit(126);
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execve(argv[0], argv.data(), environment.data());
        _exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) > mostStatus)
        throw BenchFailure(arguments[0] + " " + arguments[1] + " ended with status " + std::to_string(WEXITSTATUS(status)));
    return ms;
}

}  // namespace

void MeasureDirectoryCommands(Table& table) {
    ScratchDirectory directory("directory-commands");
    const std::filesystem::path folder = directory.path();
    const std::string door = DOOR_EXECUTABLE;
    const std::string ours = Records("Harbor");
    Write(folder / "NORVIKA.DAT", ours);
    // Another board's list as its --list --json writes it: 999 boards this directory lacks.
    std::filesystem::create_directory(folder / "theirs");
    Write(folder / "theirs/NORVIKA.DAT", Records("Lighthouse"));
    {
        pid_t pid = ::fork();
        if (pid == 0) {
            int out = ::open((folder / "theirs.json").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::setenv("NORVIKA_CAPACITY", "999", 1);
            ::execl(door.c_str(), door.c_str(), "--list", "--json", "--dir", (folder / "theirs").c_str(), nullptr);
            _exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw BenchFailure("--list --json of the other list failed");
    }
    std::vector<double> plain, list, json, import, bulletins, html;
    for (int run = 0; run < kRuns; ++run) {
        plain.push_back(Run(folder, {"/bin/true", "-"}));
        list.push_back(Run(folder, {door, "--list"}));
        json.push_back(Run(folder, {door, "--list", "--json"}));
        // Each import starts from a directory of 0 entries and appends all 999.
        Write(folder / "NORVIKA.DAT", "");
        import.push_back(Run(folder, {door, "--import", "theirs.json"}));
        if (std::filesystem::file_size(folder / "NORVIKA.DAT") != 999u * 166) throw BenchFailure("--import did not add 999 entries");
        Write(folder / "NORVIKA.DAT", ours);
        bulletins.push_back(Run(folder, {door, "--export"}));
        html.push_back(Run(folder, {door, "--export", "--html", "boards.html"}));
    }
    double base = Median(plain);
    table.add({"--list of 999 entries, median", Median(list), base, kCommandGoal * base, "ms"});
    table.add({"--list --json of 999 entries, median", Median(json), base, kCommandGoal * base, "ms"});
    table.add({"--import of 999 entries of JSON into none, median", Median(import), base, kCommandGoal * base, "ms"});
    table.add({"--export --html of 999 entries (and both bulletins), median", Median(html), base, kCommandGoal * base, "ms"});
    // Beside it, what the bulletins alone cost, as before the page: three synced replacements in all.
    table.note("--export of 999 entries, the bulletins alone, median: " + std::to_string(Median(bulletins)) + " ms");

    // A file far past any capacity, as a careless import or another program may leave it.
    std::string many;
    for (int k = 0; k < kManyRecords / kEntries + 1; ++k) many += ours;
    many.resize(static_cast<std::size_t>(kManyRecords) * 166);
    Write(folder / "NORVIKA.DAT", many);
    for (const char* command : {"--list", "--check"}) {
        std::vector<double> door10k, plain10k;
        for (int run = 0; run < kRuns; ++run) {
            plain10k.push_back(Run(folder, {"/bin/true", "-"}));
            door10k.push_back(Run(folder, {door, command}, 1));
        }
        double plainMedian = Median(plain10k);
        table.add({std::string(command) + " of 10,000 records, median", Median(door10k), plainMedian,
                   kLargeFileGoal * plainMedian, "ms"});
    }
}

}  // namespace bench
