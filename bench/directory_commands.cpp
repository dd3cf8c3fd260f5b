// The sysop's --list and --check of a directory of 10,000 records, beside starting /bin/true.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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
constexpr int kRuns = 51;
constexpr int kRecords = 10000;
// A command over 10,000 records costs at most this many times starting the smallest program.
constexpr double kCommandGoal = 3.0;

double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// fork, exec and exit of the program in the folder, its output thrown away.
double Run(const std::vector<std::string>& arguments, const std::string& folder) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    auto start = Clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        if (null < 0 || ::chdir(folder.c_str()) != 0) _exit(127);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execve(argv[0], argv.data(), environ);
        _exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) throw BenchFailure(arguments[0] + " " + arguments[1] + " failed");
    return ms;
}

void WriteRecords(const std::string& path) {
    std::string record = std::string("Board") + std::string(25, ' ') + "312-555-0100" + "2400" + "Sysop" +
                         std::string(25, ' ') + "WILDCAT   24 HRS    " + std::string(70, ' ');
    std::ofstream file(path, std::ios::binary);
    for (int k = 0; k < kRecords; ++k) file << record;
}

}  // namespace

void MeasureDirectoryCommands(Table& table) {
    ScratchDirectory directory("directory-commands");
    const std::string folder = directory.path().string();
    WriteRecords(folder + "/NORVIKA.DAT");
    for (const char* command : {"--list", "--check"}) {
        std::vector<double> door, plain;
        for (int run = 0; run < kRuns; ++run) {
            plain.push_back(Run({"/bin/true", ""}, folder));
            door.push_back(Run({DOOR_EXECUTABLE, command}, folder));
        }
        double plainMedian = Median(plain);
        table.add({std::string(command) + " of 10,000 records, median, beside /bin/true", Median(door), plainMedian,
                   kCommandGoal * plainMedian, "ms"});
    }
}

}  // namespace bench
