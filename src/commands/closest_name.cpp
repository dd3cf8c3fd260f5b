/*
 * Finds the known name nearest to a mistyped one by counting single-letter changes. DidYouMean
 * words the answer of ClosestName, which measures names with NameDistance and keeps the nearest.
 * Both work to a limit of two changes, so that distant names are given up early.
 */
#include "commands/closest_name.h"

#include <algorithm>

namespace commands {
namespace {

constexpr std::size_t kFarthestSuggestion = 2;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::size_t NameDistance(std::string_view a, std::string_view b, std::size_t most) {
    // Lengths further apart than `most` need more changes than that, whatever the letters.
    if (a.size() > b.size() + most || b.size() > a.size() + most) return most + 1;
    // Three rows of the table of distances between prefixes: two back for a swap, one back, this one.
    std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        std::size_t least = row[0];
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t change = Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1;
            row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + change});
            // A swap counts as one change: "--lsit" against "--list" gives 1, where two replaced
            // letters would give 2.
            if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) && Lower(a[i - 2]) == Lower(b[j - 1]))
                row[j] = std::min(row[j], before[j - 2] + 1);
            least = std::min(least, row[j]);
        }
        // A later row adds to this one, or for a swap adds 1 to the row before it, so none can
        // come back to `most`.
        if (least > most) return most + 1;
        std::swap(before, last);
        std::swap(last, row);
    }
    return std::min(last[b.size()], most + 1);
}

std::optional<std::string> ClosestName(std::string_view typed, const std::vector<std::string_view>& known) {
    std::optional<std::string> closest;
    std::size_t nearest = kFarthestSuggestion + 1;
    for (std::string_view name : known) {
        // Case matters here but not in the distance: "--LIST" is offered "--list" at distance 0.
        if (name == typed) return std::nullopt;
        std::size_t distance = NameDistance(typed, name, kFarthestSuggestion);
        // Strictly less keeps the first of equals; starting from 3, it lets in only distances 0 to
        // 2.
        if (distance < nearest) {
            nearest = distance;
            closest = std::string(name);
        }
    }
    return closest;
}

std::string DidYouMean(std::string_view typed, const std::vector<std::string_view>& known) {
    std::optional<std::string> closest = ClosestName(typed, known);
    return closest ? " (did you mean " + *closest + "?)" : "";
}

}  // namespace commands
