// norvika-door --nodes: the table of the running calls a console may attach to, fitted to the terminal.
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
#include "platform/terminal/terminal_width.h"
#include "commands/entry_text.h"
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
    if (!platform::IsTerminal(STDOUT_FILENO)) return 0;
    return platform::TerminalColumns(STDOUT_FILENO).value_or(80);
}

// The first `count` characters of a UTF-8 text, in bytes.
std::size_t BytesOf(const std::string& text, std::size_t count) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == count) return i;
    return text.size();
}

// A UTF-8 text in pieces of at most `width` (at least 1) characters, each cut after a '/' or a
// blank where one falls in its second half, so that a path breaks between its folders and a name
// between its words.
std::vector<std::string> Fold(const std::string& text, std::size_t width) {
    width = std::max<std::size_t>(width, 1);
    std::vector<std::string> pieces;
    std::string piece;
    std::size_t characters = 0;
    std::size_t lastBreak = std::string::npos;  // in piece, after it
    std::size_t charactersToBreak = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (starts && characters == width) {
            if (lastBreak != std::string::npos && charactersToBreak * 2 >= width) {
                pieces.push_back(piece.substr(0, lastBreak));
                piece.erase(0, lastBreak);
                characters -= charactersToBreak;
            } else {
                pieces.push_back(piece);
                piece.clear();
                characters = 0;
            }
            lastBreak = std::string::npos;
        }
        piece += text[i];
        if (starts) ++characters;
        if (text[i] == '/' || text[i] == ' ') {
            lastBreak = piece.size();
            charactersToBreak = characters;
        }
    }
    pieces.push_back(piece);
    return pieces;
}

// A text cut to `width` characters (at least 1), ending in a mark when it was longer.
std::string CutTo(const std::string& text, std::size_t width, bool utf8) {
    width = std::max<std::size_t>(width, 1);
    if (Width(text) <= width) return text;
    std::string kept = text.substr(0, BytesOf(text, width - 1));
    kept.erase(kept.find_last_not_of(' ') + 1);
    return kept + (utf8 ? "\u2026" : "~");  // HORIZONTAL ELLIPSIS
}

std::string WithoutTrailingBlanks(std::string line) {
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

constexpr std::size_t kGap = 2;

// How a column gives way on a terminal too narrow for the rows.
enum class Fit {
    whole,  // a number: never narrower than its widest
    cut,    // cut short with a mark, no narrower than its heading
    fold,   // goes on under itself
};

struct Column {
    bool rightAligned;
    Fit fit;
};

// Narrows the columns until a row fits `width`: the folding column first, then the widest column
// that is cut, one character at a time, none narrower than it still reads well in (its heading, and
// a path or a name of a few words). Whether the row fits now.
bool FitColumns(std::vector<std::size_t>& widths, const std::vector<std::string>& headings,
                const std::vector<Column>& columns, std::size_t width) {
    constexpr std::size_t kNarrowestFold = 16;
    constexpr std::size_t kNarrowestCut = 12;
    auto whole = [&] {
        std::size_t total = kGap * (widths.size() - 1);
        for (std::size_t w : widths) total += w;
        return total;
    };
    std::vector<std::size_t> narrowest(widths.size());
    for (std::size_t c = 0; c < widths.size(); ++c) {
        std::size_t reads = columns[c].fit == Fit::fold ? kNarrowestFold : kNarrowestCut;
        narrowest[c] = columns[c].fit == Fit::whole ? widths[c] : std::max(Width(headings[c]), std::min(widths[c], reads));
    }
    for (std::size_t c = 0; c < widths.size(); ++c) {
        if (columns[c].fit != Fit::fold) continue;
        std::size_t over = whole() > width ? whole() - width : 0;
        widths[c] -= std::min(over, widths[c] - narrowest[c]);
    }
    while (whole() > width) {
        std::size_t widest = widths.size();
        for (std::size_t c = 0; c < widths.size(); ++c)
            if (columns[c].fit == Fit::cut && widths[c] > narrowest[c] &&
                (widest == widths.size() || widths[c] > widths[widest]))
                widest = c;
        if (widest == widths.size()) return false;
        --widths[widest];
    }
    return true;
}

// The rows in columns of these widths: a cell that folds goes on under itself, one that is cut ends
// in a mark where it is wider than its column; no line ends in blanks. The table is made whole
// first and handed to standard output in one piece.
void PrintTable(const std::vector<std::vector<std::string>>& rows, const std::vector<Column>& columns,
                const std::vector<std::size_t>& widths, bool utf8) {
    static const std::string kNothing;
    std::string out;
    std::vector<std::vector<std::string>> cells(columns.size());
    for (const auto& row : rows) {
        std::size_t lines = 1;
        for (std::size_t c = 0; c < row.size(); ++c) {
            cells[c].clear();
            if (Width(row[c]) <= widths[c]) cells[c].push_back(row[c]);
            else if (columns[c].fit == Fit::fold) cells[c] = Fold(row[c], widths[c]);
            else if (columns[c].fit == Fit::cut) cells[c].push_back(CutTo(row[c], widths[c], utf8));
            else cells[c].push_back(row[c]);
            lines = std::max(lines, cells[c].size());
        }
        for (std::size_t piece = 0; piece < lines; ++piece) {
            std::size_t start = out.size();
            for (std::size_t c = 0; c < row.size(); ++c) {
                const std::string& cell = piece < cells[c].size() ? cells[c][piece] : kNothing;
                std::size_t width = Width(cell);
                std::size_t padding = widths[c] > width ? widths[c] - width : 0;
                if (columns[c].rightAligned) out.append(padding, ' ');
                out += cell;
                if (!columns[c].rightAligned) out.append(padding, ' ');
                if (c + 1 < row.size()) out.append(kGap, ' ');
            }
            std::size_t kept = out.find_last_not_of(' ');
            out.erase(kept == std::string::npos || kept < start ? start : kept + 1);
            out += '\n';
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
}

// Each call as a block of its own, a line a column: its heading, then the value folded under itself.
// For a terminal too narrow for the table.
void PrintBlocks(const std::vector<std::vector<std::string>>& rows, std::size_t width) {
    constexpr std::size_t kNarrowestValue = 8;
    const std::vector<std::string>& headings = rows.front();
    std::size_t labelWidth = 0;
    for (const std::string& heading : headings) labelWidth = std::max(labelWidth, Width(heading));
    const std::size_t indent = labelWidth + kGap;
    const std::size_t valueWidth = width > indent + kNarrowestValue ? width - indent : kNarrowestValue;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        if (r > 1) std::printf("\n");
        for (std::size_t c = 0; c < headings.size(); ++c) {
            std::vector<std::string> pieces = Fold(rows[r][c], valueWidth);
            for (std::size_t piece = 0; piece < pieces.size(); ++piece) {
                std::string label = piece == 0 ? headings[c] : "";
                std::string line = label + std::string(indent - Width(label), ' ') + pieces[piece];
                std::printf("%s\n", WithoutTrailingBlanks(line).c_str());
            }
        }
    }
}

// The calls as a table, its columns as wide as their widest entry; to a pipe (`width` 0) each call
// is one whole line. On a terminal too narrow for it the directory folds under itself and the
// caller and the console are cut short; where even that does not fit, each call is a block of lines.
void PrintCalls(const std::vector<std::vector<std::string>>& rows, const std::vector<Column>& columns,
                std::size_t width) {
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], Width(row[c]));
    if (width > 0 && !FitColumns(widths, rows.front(), columns, width)) {
        PrintBlocks(rows, width);
        return;
    }
    PrintTable(rows, columns, widths, LocaleIsUtf8());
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
    PrintCalls(rows,
               {{true, Fit::whole}, {true, Fit::whole}, {false, Fit::cut}, {false, Fit::fold}, {true, Fit::whole},
                {false, Fit::cut}},
               OutputWidth());
    return 0;
}

}  // namespace

extern const DoorCommand kNodesCommand{"--nodes", "list the running calls a console may attach to", ListCalls};

}  // namespace commands
