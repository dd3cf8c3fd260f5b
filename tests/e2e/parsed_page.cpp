#include "e2e/parsed_page.h"

#include <cstdio>

namespace e2e {

std::string ParsedPage(const std::filesystem::path& page) {
    // Debian's python3-html5lib is the system Python's (make test-deps installs it).
    std::string command = std::string("/usr/bin/python3 '") + DOOR_HTML5_CHECK + "' '" + page.string() + "' 2>&1";
    std::string seen;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "cannot run " + command;
    char piece[4096];
    while (std::size_t got = std::fread(piece, 1, sizeof piece, pipe)) seen.append(piece, got);
    int status = ::pclose(pipe);
    if (status != 0) seen += "\n(the check failed) with status " + std::to_string(status);
    return seen;
}

}  // namespace e2e
