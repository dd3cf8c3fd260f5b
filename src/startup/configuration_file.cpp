/*
 * Reads a node's configuration file and hands its values to the process and the door.
 * ReadConfiguration splits the lines into a Configuration, TakeCapacity sets the directory's
 * capacity for the whole process, and TakeConfiguration copies the other values into the door's
 * state. ReadConfigurationFile runs the three in that order.
 */
#include "startup/configuration_file.h"

#include <cstdlib>

#include "platform/system/text_file.h"
#include "core/door.h"
#include "core/run_time_error.h"
#include "directory/capacity.h"
#include "startup/start_door.h"

namespace startup {

namespace {

constexpr std::size_t kConfigurationLines = 8;
// Settings lines read after the eight.
constexpr std::size_t kMostSettingsLines = 8;

// The value of a "NAME=VALUE" line whose name is `name` in any case, blanks before the name allowed.
std::optional<std::string> SettingOf(const std::string& line, std::string_view name) {
    // The name must be passed in capitals, as just the line's letters are raised. For "
    // capacity=50" start is 1, the "=" is found at 9 and the value is "50". A blank before the "="
    // means no match.
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.size() - start <= name.size() || line[start + name.size()] != '=')
        return std::nullopt;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = line[start + i];
        if ((c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c) != name[i]) return std::nullopt;
    }
    return line.substr(start + name.size() + 1);
}

}  // namespace

Configuration ReadConfiguration(const std::string& path) {
    std::vector<std::string> lines = platform::ReadTextLines(path, kConfigurationLines + kMostSettingsLines);
    if (lines.size() < kConfigurationLines)
        throw core::RunTimeError(core::kInputPastEndOfFile, "configuration file is short: " + path);
    Configuration configuration{lines[0], lines[3], lines[4], lines[5], lines[6], lines[7], {}, {}, {}, lines.size()};
    // A setting given twice takes its last value.
    for (std::size_t k = kConfigurationLines; k < lines.size(); ++k) {
        if (auto capacity = SettingOf(lines[k], "CAPACITY")) configuration.capacity = capacity;
        if (auto page = SettingOf(lines[k], "HTML")) configuration.htmlPagePath = page;
        if (auto list = SettingOf(lines[k], "SYNCTERM")) configuration.syncTermPath = list;
    }
    return configuration;
}

void TakeCapacity(const Configuration& configuration) {
    // When the environment sets the capacity, the file's line is not even parsed, so a bad one
    // raises no error.
    if (std::getenv(directory::kCapacityVariable) != nullptr || !configuration.capacity) return;
    std::optional<int> capacity = directory::ParseCapacity(*configuration.capacity);
    if (!capacity)
        throw core::RunTimeError(core::kRateCodeOutOfRange,
                                 directory::CapacityRefusal("the configuration file's CAPACITY=", *configuration.capacity));
    directory::SetDirectoryCapacity(*capacity);
}

void ReadConfigurationFile(core::Door& door, const std::string& path) {
    Configuration configuration = ReadConfiguration(path);
    // A refused capacity throws here, before the door's state is changed.
    TakeCapacity(configuration);
    TakeConfiguration(door, path, configuration);
}

void TakeConfiguration(core::Door& door, const std::string& path, const Configuration& configuration) {
    auto& s = door.state;
    s.configurationPath = path;
    s.returnToName = configuration.returnToName;
    s.dropFilePath = configuration.dropFilePath;
    s.hostBbsType = configuration.hostBbsType;
    s.plainBulletinPath = configuration.plainBulletinPath;
    s.ansiBulletinPath = configuration.ansiBulletinPath;
    s.lockedSpeed = configuration.lockedSpeed;
    s.htmlPagePath = configuration.htmlPagePath.value_or("");
    s.syncTermPath = configuration.syncTermPath.value_or("");
}

}  // namespace startup
