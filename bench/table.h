#pragma once
// The one table `make bench` prints: every figure beside its goal and, where it has one, the plain
// program it is compared with, all measured in the same run.
#include <optional>
#include <string>
#include <vector>

namespace bench {

// The middle of the samples (the upper of the two middle ones of an even number).
double Median(std::vector<double> samples);

// Which side of its goal a figure should be on.
enum class Better { Lower, Higher, Equal };

struct Figure {
    std::string what;
    double measured = 0;
    std::optional<double> baseline;  // the plain program's figure, measured beside it
    std::optional<double> goal;
    std::string unit;
    Better better = Better::Lower;
    bool failed = false;  // the measurement itself could not be made: `note` says why
    std::string note = {};
};

class Table {
public:
    void add(Figure figure) { figures_.push_back(std::move(figure)); }
    // A measurement that broke off: its row says so instead of a figure.
    void fail(const std::string& what, const std::string& why);
    // Notes printed under the table (what was found out about a figure, how long a stretch took).
    void note(const std::string& text) { notes_.push_back(text); }
    void print() const;
    int misses() const;

private:
    std::vector<Figure> figures_;
    std::vector<std::string> notes_;
};

// The machine the figures were measured on: CPU model, cores, kernel.
std::string MachineDescription();

}  // namespace bench
