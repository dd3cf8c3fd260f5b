#include "core/run_time_error.h"
#include "platform/text_file.h"
#include "core/door.h"
#include "startup/start_door.h"

namespace startup {

constexpr std::size_t kConfigurationLines = 8;

// Reads the 8 lines of the configuration file, whole, blanks included; lines after the 8th are
// not read.
void ReadConfigurationFile(core::Door& door, const std::string& path) {
    std::vector<std::string> lines = platform::ReadTextLines(path, kConfigurationLines);
    if (lines.size() < kConfigurationLines)
        throw core::RunTimeError(core::kInputPastEndOfFile, "configuration file is short: " + path);
    auto& s = door.state;
    s.configurationPath = path;
    s.returnToName = lines[0];
    s.dropFilePath = lines[3];
    s.hostBbsType = lines[4];
    s.plainBulletinPath = lines[5];
    s.ansiBulletinPath = lines[6];
    s.lockedSpeed = lines[7];
}

}  // namespace startup
