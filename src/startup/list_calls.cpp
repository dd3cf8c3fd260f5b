/*
 * Prints a table of the running calls for the sysop. ListCalls checks the run directory, gathers
 * the calls found there and turns each into a row of finished text, which PrintTable measures and
 * lines up. The table goes to standard output and troubles go to standard error, so that a
 * redirected table stays free of them.
 */
#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/call_link.h"
#include "platform/run_directory.h"
#include "platform/system_error.h"
#include "platform/terminal_text.h"
#include "startup/console_commands.h"

namespace startup {
namespace {

// Hours are not folded into days: 3725 seconds give 3725 / 3600 = 1, 62 % 60 = 2 and 5, so
// "1:02:05".
std::string Duration(std::uint32_t seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

std::string ConsoleState(const platform::wire::CallStatus& call) {
    std::string state = call.consoleAttached ? "attached" : "none";
    if (call.watchers > 0) state += ", " + std::to_string(call.watchers) + " watching";
    return state;
}

// How many columns a UTF-8 text takes: its characters, not its bytes.
std::size_t Width(const std::string& text) {
    std::size_t width = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
    return width;
}

// Columns as wide as their widest entry; the last one is not padded.
void PrintTable(const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& rightAligned) {
    // The first row sets the number of columns, so there must be one, and no row may be longer
    // than it or than rightAligned.
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], Width(row[c]));
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            // Cannot wrap below zero, since each width is the largest over these same rows.
            std::string padding(widths[c] - Width(row[c]), ' ');
            bool last = c + 1 == row.size();
            line += rightAligned[c] ? padding + row[c] : row[c] + (last ? "" : padding);
            if (!last) line += "  ";
        }
        std::printf("%s\n", line.c_str());
    }
}

}  // namespace

int ListCalls(const CommandArguments& arguments) {
    if (!arguments.empty()) return TellMisuse("--nodes", "unexpected argument " + arguments.front());
    std::string directory = platform::RunDirectoryPath();
    try {
        platform::CheckRunDirectory(directory);
    } catch (const platform::SystemError& error) {
        // A run directory that does not exist means no call, which is a normal answer with status
        // 0; other errors end with 1.
        if (error.error == ENOENT) {
            std::printf("No call is running that you may attach to.\n");
            return 0;
        }
        std::fprintf(stderr, "norvika-door: %s\n", platform::PrintableForTerminal(error.what()).c_str());
        return 1;
    }
    // Problems met while searching are reported but neither stop the listing nor change its exit
    // status.
    std::vector<std::string> problems;
    std::vector<platform::RunningCall> calls = platform::FindRunningCalls(directory, problems);
    for (const std::string& problem : problems)
        std::fprintf(stderr, "norvika-door: %s\n", platform::PrintableForTerminal(problem).c_str());
    if (calls.empty()) {
        std::printf("No call is running that you may attach to.\n");
        return 0;
    }
    // The heading is a row like the others, so it counts towards the widths and PrintTable has a
    // first row even before a call is added.
    std::vector<std::vector<std::string>> rows{{"NODE", "PROCESS", "CALLER", "DIRECTORY", "TIME ON", "CONSOLE"}};
    for (const platform::RunningCall& call : calls) {
        const auto& s = call.status;
        // Text is converted before it enters the row, so Width measures what is really printed.
        rows.push_back({std::to_string(s.node), std::to_string(s.pid), platform::Cp437ForTerminal(s.callerName),
                        platform::PrintableForTerminal(s.directory), Duration(s.secondsOn), ConsoleState(s)});
    }
    PrintTable(rows, {true, true, false, false, true, false});
    return 0;
}

}  // namespace startup
