#pragma once
// The name a sysop probably meant by one the door does not know ("--lsit", a list's "nam"): the
// nearest of the names it knows, when it is one or two letters away.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace commands {

// How many single-letter changes (one put in, taken out, changed, or two side by side swapped) turn
// one name into the other, case aside; at most `most` + 1, as soon as it is known to be more.
std::size_t NameDistance(std::string_view a, std::string_view b, std::size_t most);

// The known name nearest to `typed`, when it is at most two changes away (the first of the nearest
// in the order given); nothing for a name that is itself known as typed.
std::optional<std::string> ClosestName(std::string_view typed, const std::vector<std::string_view>& known);

// " (did you mean --list?)" for a close name, else empty.
std::string DidYouMean(std::string_view typed, const std::vector<std::string_view>& known);

}  // namespace commands
