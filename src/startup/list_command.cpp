// norvika-door --list [--json] [--dir DIR]: the directory's entries and its free places, as a
// table for the sysop or as JSON for a web page or a script. On a terminal the table fits its width:
// the widest columns give way and a field cut short ends in a mark; to a pipe it is printed whole.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "directory/capacity.h"
#include "directory/directory_contents.h"
#include "directory/telnet_address.h"
#include "startup/directory_command.h"
#include "startup/directory_commands.h"
#include "startup/entry_text.h"

namespace startup {
namespace {

using directory::DirectoryContents;
using directory::DirectoryEntry;
using directory::Field;

// The table's columns: the number, then every field but the notes, which have a line of their own.
constexpr std::size_t kColumns = 6;

void Print(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

std::string UpperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return text;
}

std::string PaddedTo(std::string text, std::size_t columns, std::size_t width) {
    return text + std::string(width > columns ? width - columns : 0, ' ');
}

// The columns of the terminal standard output is, or nothing for a pipe or a file.
std::optional<std::size_t> TerminalWidth() {
    winsize size {};
    if (!::isatty(STDOUT_FILENO) || ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
        return std::nullopt;
    return size.ws_col;
}

// Narrows the widest columns, one column at a time, until a row fits `width` or every column is as
// narrow as its heading (a terminal narrower still wraps the rows).
void FitColumns(std::array<std::size_t, kColumns>& widths, std::size_t numberWidth, std::size_t width) {
    const auto& fields = NamedFields();
    auto rowWidth = [&] {
        std::size_t total = numberWidth;
        for (std::size_t w : widths) total += 2 + w;
        return total;
    };
    while (rowWidth() > width) {
        std::size_t widest = kColumns;
        for (std::size_t c = 0; c < kColumns; ++c) {
            std::size_t narrowest = std::max<std::size_t>(std::string_view(fields[c].name).size(), 2);
            if (widths[c] > narrowest && (widest == kColumns || widths[c] > widths[widest])) widest = c;
        }
        if (widest == kColumns) return;
        --widths[widest];
    }
}

// A field in its column: cut short with a mark when it is wider.
void AppendCell(std::string& out, std::string_view value, std::size_t width, bool utf8) {
    if (value.size() > width) {
        AppendForTerminal(out, value.substr(0, width - 1), utf8);
        out.append(utf8 ? "\u2026" : "~");  // HORIZONTAL ELLIPSIS
        return;
    }
    AppendForTerminal(out, value, utf8);
    out.append(width - value.size(), ' ');
}

// The rows go out in one buffer: a table of thousands of entries is a few writes.
void PrintTable(const DirectoryContents& contents, bool utf8) {
    const auto& fields = NamedFields();
    std::size_t numberWidth = std::to_string(contents.entries.size()).size();
    std::array<std::size_t, kColumns> widths{};
    for (std::size_t c = 0; c < kColumns; ++c) widths[c] = std::string_view(fields[c].name).size();
    for (const DirectoryEntry& entry : contents.entries)
        for (std::size_t c = 0; c < kColumns; ++c)
            widths[c] = std::max(widths[c], Unpadded(entry.field(fields[c].field)).size());
    std::optional<std::size_t> terminalWidth = TerminalWidth();
    if (terminalWidth) FitColumns(widths, numberWidth, *terminalWidth);
    std::string heading = PaddedTo("#", 1, numberWidth);
    for (std::size_t c = 0; c < kColumns; ++c)
        heading += "  " + PaddedTo(UpperCase(fields[c].name), std::string_view(fields[c].name).size(), widths[c]);
    Print("");
    Print(heading.substr(0, heading.find_last_not_of(' ') + 1));
    std::string out;
    out.reserve(contents.entries.size() * 200);
    for (std::size_t k = 0; k < contents.entries.size(); ++k) {
        if (k == static_cast<std::size_t>(directory::DirectoryCapacity()))
            out.append(numberWidth, ' ').append("  -- calls show no entry below this line --\n");
        const DirectoryEntry& entry = contents.entries[k];
        std::string number = std::to_string(k + 1);
        out.append(numberWidth - number.size(), ' ').append(number);
        for (std::size_t c = 0; c < kColumns; ++c) {
            out.append("  ");
            AppendCell(out, Unpadded(entry.field(fields[c].field)), widths[c], utf8);
        }
        out.erase(out.find_last_not_of(' ') + 1);
        out.push_back('\n');
        std::string_view notes = Unpadded(entry.field(Field::notes));
        // The notes are folded under the row, at the terminal's width.
        const std::size_t indent = numberWidth + 2;
        const std::size_t fold =
            terminalWidth && *terminalWidth > indent + 10 ? *terminalWidth - indent : notes.size() + 1;
        for (std::size_t from = 0; from < notes.size(); from += fold) {
            out.append(indent, ' ');
            AppendForTerminal(out, notes.substr(from, fold), utf8);
            out.push_back('\n');
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
}

void PrintList(const DirectoryContents& contents) {
    std::string where = DirectoryFileWhere();
    if (!contents.exists) {
        Print("No " + where + " yet: " + EntriesText(0) + ", " + FreePlacesText(contents.freePlaces()) + ".");
        return;
    }
    std::string summary = where + ": " + EntriesText(contents.wholeRecords) + ", " +
                          FreePlacesText(contents.freePlaces()) + ".";
    if (contents.wholeRecords > static_cast<std::uint64_t>(directory::DirectoryCapacity()))
        summary += " Calls show only entries 1 to " + std::to_string(directory::DirectoryCapacity()) + ".";
    Print(summary);
    if (!contents.entries.empty()) PrintTable(contents, LocaleIsUtf8());
    if (contents.wholeRecords > contents.entries.size())
        Print("... and " + std::to_string(contents.wholeRecords - contents.entries.size()) + " more records, not listed.");
    if (contents.tornTailBytes > 0)
        Print("\n" + std::string(directory::kDirectoryFileName) + " ends in " + std::to_string(contents.tornTailBytes) +
              " bytes of a torn record, which calls skip: norvika-door --check --repair cuts them.");
}

void PrintJson(const DirectoryContents& contents) {
    std::error_code error;
    std::filesystem::path file = std::filesystem::absolute(directory::kDirectoryFileName, error);
    std::string json = "{\n";
    json += "  \"file\": " + JsonStringOfUtf8(file.string()) + ",\n";
    json += std::string("  \"exists\": ") + (contents.exists ? "true" : "false") + ",\n";
    json += "  \"capacity\": " + std::to_string(directory::DirectoryCapacity()) + ",\n";
    json += "  \"count\": " + std::to_string(contents.wholeRecords) + ",\n";
    json += "  \"free\": " + std::to_string(contents.freePlaces()) + ",\n";
    json += "  \"tornTailBytes\": " + std::to_string(contents.tornTailBytes) + ",\n";
    json += "  \"entries\": [";
    for (std::size_t k = 0; k < contents.entries.size(); ++k) {
        json += k == 0 ? "\n" : ",\n";
        json += "    {\"number\": " + std::to_string(k + 1);
        for (const NamedField& named : NamedFields())
            json += ", \"" + std::string(named.name) + "\": " + JsonString(Unpadded(contents.entries[k].field(named.field)));
        if (auto address = directory::TelnetAddressIn(contents.entries[k].field(Field::notes)))
            json += ", \"telnet\": " + JsonStringOfUtf8(*address);
        json += std::string(", \"shown\": ") + (k < static_cast<std::size_t>(directory::DirectoryCapacity()) ? "true" : "false");
        json += "}";
    }
    json += contents.entries.empty() ? "]\n" : "\n  ]\n";
    json += "}";
    Print(json);
}

}  // namespace

int ListDirectory(const CommandArguments& arguments) {
    return RunDirectoryCommand({"--list", {"--json"}, 0, "", [](const DirectoryCommandLine& line) {
                                    DirectoryContents contents = directory::ReadDirectoryContents(
                                        directory::kDirectoryFileName, CommandLockWait("--list"));
                                    if (line.flags.count("--json")) PrintJson(contents);
                                    else PrintList(contents);
                                    return kCommandDone;
                                }},
                               arguments);
}

}  // namespace startup
