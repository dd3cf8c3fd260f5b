// The door's figures, each measured in this run beside its goal: `make bench`.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "pty_child.h"

namespace {

namespace fs = std::filesystem;

struct Figure {
    std::string what;
    double measured;
    double goal;
    std::string unit;
};

void PrintRow(const Figure& f) {
    std::printf("| %-52s | %12.4f | %10.4f | %-10s | %6.2f |\n", f.what.c_str(), f.measured, f.goal, f.unit.c_str(),
                f.goal > 0 ? f.measured / f.goal : 0.0);
}

fs::path ScratchDirectory(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("norvika-bench-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// One local door waiting at the title screen's prompt for ten seconds.
void IdleAtPrompt(std::vector<Figure>& figures) {
    fs::path dir = ScratchDirectory("idle");
    bench::PtyChild door(DOOR_EXECUTABLE, {"LOCAL"}, dir.string());
    door.waitFor("continue", 5000);
    door.drain(500);
    bench::ProcessCost before = bench::CostOf(door.pid());
    const double seconds = 10;
    door.drain(static_cast<int>(seconds * 1000));
    bench::ProcessCost after = bench::CostOf(door.pid());
    double share = 100.0 * static_cast<double>(after.cpuNs - before.cpuNs) / (seconds * 1e9);
    double wakeups = static_cast<double>(after.switches - before.switches) / seconds;
    figures.push_back({"idle door at a prompt: CPU share of one core", share, 0.01, "%"});
    figures.push_back({"idle door at a prompt: wake-ups", wakeups, 1.0, "per second"});
    figures.push_back({"peak resident memory of one door", static_cast<double>(after.residentPeakKiB) / 1024, 4.0, "MiB"});
    fs::remove_all(dir);
}

}  // namespace

int main() {
    std::vector<Figure> figures;
    IdleAtPrompt(figures);
    std::printf("| %-52s | %12s | %10s | %-10s | %6s |\n", "figure", "measured", "goal", "unit", "ratio");
    std::printf("|%s|%s|%s|%s|%s|\n", std::string(54, '-').c_str(), std::string(14, '-').c_str(),
                std::string(12, '-').c_str(), std::string(12, '-').c_str(), std::string(8, '-').c_str());
    for (const Figure& f : figures) PrintRow(f);
    return 0;
}
