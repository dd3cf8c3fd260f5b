// norvika-door --list [--json] [--dir DIR]: the directory's entries and its free places, as a
// table for the sysop or as JSON for a web page or a script.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "directory/directory_contents.h"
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

// The rows go out in one buffer: a table of thousands of entries is a few writes.
void PrintTable(const DirectoryContents& contents, bool utf8) {
    const auto& fields = NamedFields();
    std::size_t numberWidth = std::to_string(contents.entries.size()).size();
    std::array<std::size_t, kColumns> widths{};
    for (std::size_t c = 0; c < kColumns; ++c) widths[c] = std::string_view(fields[c].name).size();
    for (const DirectoryEntry& entry : contents.entries)
        for (std::size_t c = 0; c < kColumns; ++c)
            widths[c] = std::max(widths[c], Unpadded(entry.field(fields[c].field)).size());
    std::string heading = PaddedTo("#", 1, numberWidth);
    for (std::size_t c = 0; c < kColumns; ++c)
        heading += "  " + PaddedTo(UpperCase(fields[c].name), std::string_view(fields[c].name).size(), widths[c]);
    Print("");
    Print(heading.substr(0, heading.find_last_not_of(' ') + 1));
    std::string out;
    out.reserve(contents.entries.size() * 200);
    for (std::size_t k = 0; k < contents.entries.size(); ++k) {
        if (k == static_cast<std::size_t>(directory::kDirectoryCapacity))
            out.append(numberWidth, ' ').append("  -- calls show no entry below this line --\n");
        const DirectoryEntry& entry = contents.entries[k];
        std::string number = std::to_string(k + 1);
        out.append(numberWidth - number.size(), ' ').append(number);
        for (std::size_t c = 0; c < kColumns; ++c) {
            std::string_view value = Unpadded(entry.field(fields[c].field));
            out.append("  ");
            AppendForTerminal(out, value, utf8);
            out.append(widths[c] - value.size(), ' ');
        }
        out.erase(out.find_last_not_of(' ') + 1);
        out.push_back('\n');
        std::string_view notes = Unpadded(entry.field(Field::notes));
        if (!notes.empty()) {
            out.append(numberWidth + 2, ' ');
            AppendForTerminal(out, notes, utf8);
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
    if (contents.wholeRecords > static_cast<std::uint64_t>(directory::kDirectoryCapacity))
        summary += " Calls show only entries 1 to " + std::to_string(directory::kDirectoryCapacity) + ".";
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
    json += "  \"capacity\": " + std::to_string(directory::kDirectoryCapacity) + ",\n";
    json += "  \"count\": " + std::to_string(contents.wholeRecords) + ",\n";
    json += "  \"free\": " + std::to_string(contents.freePlaces()) + ",\n";
    json += "  \"tornTailBytes\": " + std::to_string(contents.tornTailBytes) + ",\n";
    json += "  \"entries\": [";
    for (std::size_t k = 0; k < contents.entries.size(); ++k) {
        json += k == 0 ? "\n" : ",\n";
        json += "    {\"number\": " + std::to_string(k + 1);
        for (const NamedField& named : NamedFields())
            json += ", \"" + std::string(named.name) + "\": " + JsonString(Unpadded(contents.entries[k].field(named.field)));
        json += std::string(", \"shown\": ") + (k < static_cast<std::size_t>(directory::kDirectoryCapacity) ? "true" : "false");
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
