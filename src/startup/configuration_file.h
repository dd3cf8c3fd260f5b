#pragma once
// The door's configuration file: eight text lines that a BBS host's sysop writes for a node, and
// after them, optionally, settings of the form NAME=VALUE (CAPACITY=50, HTML=/var/www/boards.html,
// SYNCTERM=/var/www/boards.lst).
#include <optional>
#include <string>

namespace core { struct Door; }

namespace startup {

struct Configuration {
    std::string returnToName;       // line 1
    std::string dropFilePath;       // line 4
    std::string hostBbsType;        // line 5
    std::string plainBulletinPath;  // line 6
    std::string ansiBulletinPath;   // line 7
    std::string lockedSpeed;        // line 8
    // Settings after line 8, as written after their "NAME=": the directory's capacity, the web
    // page a call's Q writes too. Other lines there are ignored, as they always were.
    std::optional<std::string> capacity;
    std::optional<std::string> htmlPagePath;
    std::optional<std::string> syncTermPath;  // SYNCTERM=: the dialing directory a Q writes too
    // The lines read: the eight and the settings lines after them that are read at all.
    std::size_t lineCount = 0;
};

// Reads the 8 lines, whole, blanks included, and the settings after them. A file of fewer lines is
// error 62; a file that cannot be read throws the platform's SystemError.
Configuration ReadConfiguration(const std::string& path);

// The capacity this process takes: NORVIKA_CAPACITY when the environment sets it, else the
// configuration's CAPACITY= line, else 9. A value that is no capacity is error 39 (a configuration
// file's line; the environment's is refused before anything starts).
void TakeCapacity(const Configuration& configuration);

// The configuration's lines as the call's settings (the capacity apart: TakeCapacity takes it).
void TakeConfiguration(core::Door& door, const std::string& path, const Configuration& configuration);

}  // namespace startup
