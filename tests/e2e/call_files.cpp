/*
 * Builds the text of drop files and configuration files in memory, and reads or replaces single
 * lines of such text. The builders list their values in file order and one helper ends each with
 * CR LF, so a value's place in the list is its line number. Reading and replacing share one search
 * that yields offsets, which leaves the rest of the text untouched.
 */
#include <algorithm>
#include <utility>
#include <vector>

#include "e2e/call_files.h"
#include "e2e/temporary_directory.h"

namespace e2e {
namespace {

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    // An empty value still yields a bare CR LF, so the lines after it keep their numbers.
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace

std::string DoorSysFile(const DoorSysCall& call) {
    return Lines({
        call.port,       call.rate,   call.dataBits, "1",          "Y",          "Y",     "Y",     "Y",
        "Y",             call.name,   "Dayton, OH",  "937-555-0100", "937-555-0101", call.password, "10",  "42",
        "03-14-91",      "2700",      call.minutes,  call.graphics, "23",         "Y",     "1,2,3", "0",
        "12-31-99",      "17",        "Y",           "0",          "0",          "0",     "0",     "01-02-91",
        "C:\\BBS\\DATA", "C:\\BBS\\GFILES", "Ember Sysop", "EMBER", "00:05",      "Y",     "N",     "N",
        "7",             "0",         "03-14-91",    "21:07",      "00:01",      "99",    "0",     "0",
        "0",             "",          "1",           "0",
    });
}

std::string Door32SysFile(const Door32Call& call) {
    return Lines({call.commType, call.handle, call.rate, "Mystic BBS v1.12 A48", "12", call.realName, call.alias, "20",
                  call.minutes, call.emulation, call.node});
}

std::string ConfigurationFile(const std::string& returnToName, const std::string& dropFilePath,
                              const std::string& lockedSpeed) {
    return Lines({returnToName, "", "", dropFilePath, "DOORSYS", "BULLETIN.TXT", "BULLETIN.ANS", lockedSpeed});
}

std::string SharedDropFile(const std::string& relativePath) {
    return ReadWholeFile(std::string(DOOR_DROPFILES_DIR) + "/" + relativePath);
}

// Where line `number` starts and ends (before its line end) in the text.
std::pair<std::size_t, std::size_t> LineSpan(const std::string& text, int number) {
    std::size_t start = 0;
    for (int line = 1;; ++line) {
        std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        // Past the last line both offsets are text.size(), which keeps substr in range.
        if (line == number || end == text.size()) return line == number ? std::pair{start, end} : std::pair{end, end};
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

std::string LineOf(const std::string& text, int number) {
    auto [start, end] = LineSpan(text, number);
    return text.substr(start, end - start);
}

std::string WithLine(const std::string& text, int number, const std::string& line) {
    auto [start, end] = LineSpan(text, number);
    // A number past the end appends the line, with no line end added.
    return text.substr(0, start) + line + text.substr(end);
}

}  // namespace e2e
