// norvika-door --nodes: the table of the running calls a console may attach to, fitted to the terminal.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/system/system_error.h"
#include "platform/terminal/terminal_text.h"
#include "platform/attach/call_link.h"
#include "platform/attach/run_directory.h"
#include "commands/command_table.h"

namespace commands {
namespace {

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

// The terminal's width when standard output is one; 0 (no limit) for a pipe or a file.
std::size_t OutputWidth() {
    if (!::isatty(STDOUT_FILENO)) return 0;
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

// A UTF-8 text in pieces of at most `width` characters, each cut after a '/' where one falls in
// its second half, so that a path breaks between its folders.
std::vector<std::string> Fold(const std::string& text, std::size_t width) {
    std::vector<std::string> pieces;
    std::string piece;
    std::size_t characters = 0;
    std::size_t lastSlash = std::string::npos;  // in piece, after it
    std::size_t charactersToSlash = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (starts && characters == width) {
            if (lastSlash != std::string::npos && charactersToSlash * 2 >= width) {
                pieces.push_back(piece.substr(0, lastSlash));
                piece.erase(0, lastSlash);
                characters -= charactersToSlash;
            } else {
                pieces.push_back(piece);
                piece.clear();
                characters = 0;
            }
            lastSlash = std::string::npos;
        }
        piece += text[i];
        if (starts) ++characters;
        if (text[i] == '/') {
            lastSlash = piece.size();
            charactersToSlash = characters;
        }
    }
    pieces.push_back(piece);
    return pieces;
}

// Columns as wide as their widest entry; the last one is not padded. On a terminal too narrow
// for the rows, the folding column takes what is left of its width and goes on under itself.
void PrintTable(const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& rightAligned,
                std::size_t folding, std::size_t width) {
    constexpr std::size_t kGap = 2;
    constexpr std::size_t kNarrowestFold = 16;
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], Width(row[c]));
    std::size_t whole = kGap * (widths.size() - 1);
    for (std::size_t w : widths) whole += w;
    if (width > 0 && whole > width) widths[folding] = std::max(kNarrowestFold, widths[folding] - (whole - width));
    for (const auto& row : rows) {
        std::vector<std::string> folded = Fold(row[folding], widths[folding]);
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            const std::string& cell = c == folding ? folded.front() : row[c];
            std::string padding(widths[c] > Width(cell) ? widths[c] - Width(cell) : 0, ' ');
            bool last = c + 1 == row.size();
            line += rightAligned[c] ? padding + cell : cell + (last ? "" : padding);
            if (!last) line += std::string(kGap, ' ');
        }
        std::printf("%s\n", line.c_str());
        std::size_t indent = 0;
        for (std::size_t c = 0; c < folding; ++c) indent += widths[c] + kGap;
        for (std::size_t piece = 1; piece < folded.size(); ++piece)
            std::printf("%s%s\n", std::string(indent, ' ').c_str(), folded[piece].c_str());
    }
}


int ListCalls(const CommandArguments& arguments) {
    if (!arguments.empty()) return TellMisuse("--nodes", "unexpected argument " + arguments.front());
    std::string directory = platform::RunDirectoryPath();
    try {
        platform::CheckRunDirectory(directory);
    } catch (const platform::SystemError& error) {
        if (error.error == ENOENT) {
            std::printf("No call is running that you may attach to.\n");
            return 0;
        }
        std::fprintf(stderr, "norvika-door: %s\n", platform::PrintableForTerminal(error.what()).c_str());
        return 1;
    }
    std::vector<std::string> problems;
    std::vector<platform::RunningCall> calls = platform::FindRunningCalls(directory, problems);
    for (const std::string& problem : problems)
        std::fprintf(stderr, "norvika-door: %s\n", platform::PrintableForTerminal(problem).c_str());
    if (calls.empty()) {
        std::printf("No call is running that you may attach to.\n");
        return 0;
    }
    std::vector<std::vector<std::string>> rows{{"NODE", "PROCESS", "CALLER", "DIRECTORY", "TIME ON", "CONSOLE"}};
    for (const platform::RunningCall& call : calls) {
        const auto& s = call.status;
        rows.push_back({std::to_string(s.node), std::to_string(s.pid), platform::Cp437ForTerminal(s.callerName),
                        platform::PrintableForTerminal(s.directory), Duration(s.secondsOn), ConsoleState(s)});
    }
    constexpr std::size_t kDirectoryColumn = 3;
    PrintTable(rows, {true, true, false, false, true, false}, kDirectoryColumn, OutputWidth());
    return 0;
}

}  // namespace

extern const DoorCommand kNodesCommand{"--nodes", "list the running calls a console may attach to", ListCalls};

}  // namespace commands
