#pragma once
// The door's configuration file: eight text lines that a BBS host's sysop writes for a node.
#include <string>

namespace startup {

struct Configuration {
    std::string returnToName;       // line 1
    std::string dropFilePath;       // line 4
    std::string hostBbsType;        // line 5
    std::string plainBulletinPath;  // line 6
    std::string ansiBulletinPath;   // line 7
    std::string lockedSpeed;        // line 8
};

// Reads the 8 lines, whole, blanks included; lines after the 8th are not read. A file of fewer
// lines is error 62; a file that cannot be read throws the platform's SystemError.
Configuration ReadConfiguration(const std::string& path);

}  // namespace startup
