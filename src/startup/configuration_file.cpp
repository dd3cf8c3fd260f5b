#include "startup/configuration_file.h"

#include "core/run_time_error.h"
#include "platform/text_file.h"
#include "core/door.h"
#include "startup/start_door.h"

namespace startup {

constexpr std::size_t kConfigurationLines = 8;

Configuration ReadConfiguration(const std::string& path) {
    std::vector<std::string> lines = platform::ReadTextLines(path, kConfigurationLines);
    if (lines.size() < kConfigurationLines)
        throw core::RunTimeError(core::kInputPastEndOfFile, "configuration file is short: " + path);
    return Configuration{lines[0], lines[3], lines[4], lines[5], lines[6], lines[7]};
}

void ReadConfigurationFile(core::Door& door, const std::string& path) {
    Configuration configuration = ReadConfiguration(path);
    auto& s = door.state;
    s.configurationPath = path;
    s.returnToName = configuration.returnToName;
    s.dropFilePath = configuration.dropFilePath;
    s.hostBbsType = configuration.hostBbsType;
    s.plainBulletinPath = configuration.plainBulletinPath;
    s.ansiBulletinPath = configuration.ansiBulletinPath;
    s.lockedSpeed = configuration.lockedSpeed;
}

}  // namespace startup
