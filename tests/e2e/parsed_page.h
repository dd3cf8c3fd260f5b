#pragma once
// A web page the door wrote as a strict HTML5 parser reads it (html5lib, tests/e2e/html5_check.py).
#include <filesystem>
#include <string>

namespace e2e {

// What the parser saw of the page: its parse errors, or the page's parts, each board's cells and
// links; "(the check failed) with status N" after it when the check did not pass.
std::string ParsedPage(const std::filesystem::path& page);

}  // namespace e2e
