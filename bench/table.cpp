/*
 * Gathers the figures of a bench run, judges them against their goals and prints them as one table
 * with notes below. Rows enter through add and fail into the same list, which print and misses
 * then walk without changing it. Meets decides both the "ok" column and the count of misses, so
 * the two agree. Only what was added before the call to print is shown.
 */
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "table.h"

namespace bench {

// Sorts its own copy, so the caller's order is kept. There must be at least one sample; 101
// samples give index 50, four give index 2.
double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

namespace {

std::string Number(double value) {
    char text[32];
    double size = std::fabs(value);
    if (value == std::floor(value) && size < 1e9) std::snprintf(text, sizeof text, "%.0f", value);
    else if (size >= 100) std::snprintf(text, sizeof text, "%.1f", value);
    else if (size >= 10) std::snprintf(text, sizeof text, "%.2f", value);
    else if (size >= 1) std::snprintf(text, sizeof text, "%.3f", value);
    else std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

std::string Optional(const std::optional<double>& value) { return value ? Number(*value) : "-"; }

// A figure without a goal cannot miss. Equal compares exactly, which suits whole counts rather
// than timings.
bool Meets(const Figure& f) {
    if (!f.goal) return true;
    switch (f.better) {
    case Better::Lower: return f.measured <= *f.goal;
    case Better::Higher: return f.measured >= *f.goal;
    case Better::Equal: return f.measured == *f.goal;
    }
    return false;
}

// A missing or zero divisor gives "-" instead of a division by zero; 3 against 4 gives "0.75".
std::string Ratio(double a, const std::optional<double>& b) {
    if (!b || *b == 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", a / *b);
    return text;
}

void Rule() {
    // Each run of dashes is its column's width in print plus the two blanks around it, 56 + 2 = 58
    // for the first, so both must change together.
    std::printf("|%s|%s|%s|%s|%s|%s|%s|%s|\n", std::string(58, '-').c_str(), std::string(12, '-').c_str(),
                std::string(11, '-').c_str(), std::string(11, '-').c_str(), std::string(12, '-').c_str(),
                std::string(7, '-').c_str(), std::string(8, '-').c_str(), std::string(6, '-').c_str());
}

}  // namespace

void Table::fail(const std::string& what, const std::string& why) {
    Figure f;
    f.what = what;
    // measured stays 0 and means nothing here, so readers of the list must look at this flag
    // first.
    f.failed = true;
    f.note = why;
    figures_.push_back(f);
}

int Table::misses() const {
    int misses = 0;
    for (const Figure& f : figures_)
        if (f.failed || !Meets(f)) ++misses;
    return misses;
}

void Table::print() const {
    std::printf("| %-56s | %10s | %9s | %9s | %-10s | %5s | %6s | %-4s |\n", "figure", "measured", "baseline", "goal",
                "unit", "ratio", "x base", "ok");
    Rule();
    for (const Figure& f : figures_) {
        if (f.failed) {
            std::printf("| %-56s | %10s | %9s | %9s | %-10s | %5s | %6s | %-4s |\n", f.what.c_str(), "FAILED", "-",
                        "-", "-", "-", "-", "no");
            continue;
        }
        std::printf("| %-56s | %10s | %9s | %9s | %-10s | %5s | %6s | %-4s |\n", f.what.c_str(),
                    Number(f.measured).c_str(), Optional(f.baseline).c_str(), Optional(f.goal).c_str(),
                    f.unit.c_str(), Ratio(f.measured, f.goal).c_str(), Ratio(f.measured, f.baseline).c_str(),
                    f.goal ? (Meets(f) ? "yes" : "NO") : "-");
    }
    std::printf("\nratio = measured / goal; x base = measured / baseline; goals: lower is better except where the\n"
                "goal is a count to reach (records, doors, rounds per second) or a value to keep (memory at the end).\n");
    // The reasons are of any length, so they go below the table instead of into a row.
    for (const Figure& f : figures_)
        if (f.failed) std::printf("FAILED %s: %s\n", f.what.c_str(), f.note.c_str());
    for (const std::string& n : notes_) std::printf("%s\n", n.c_str());
}

std::string MachineDescription() {
    std::string model = "unknown CPU";
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        // The first processor's entry speaks for the machine; without one the text stays "unknown
        // CPU".
        if (line.rfind("model name", 0) != 0) continue;
        std::size_t colon = line.find(':');
        if (colon != std::string::npos) model = line.substr(line.find_first_not_of(" \t", colon + 1));
        break;
    }
    utsname names{};
    ::uname(&names);
    long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return "machine: " + model + ", " + std::to_string(online) + " cores online, " + names.sysname + " " +
           names.release + " " + names.machine;
}

}  // namespace bench
