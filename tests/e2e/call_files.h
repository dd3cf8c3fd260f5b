#pragma once
// The files a BBS host leaves for a remote call: the door's configuration file and a DOOR.SYS or
// DOOR32.SYS drop file, written as a DOS host writes them (lines ended by CR LF).
#include <string>

namespace e2e {

struct DoorSysCall {
    std::string port = "COM1:";
    std::string rate = "2400";
    std::string dataBits = "8";
    std::string name = "Jane Caller";
    std::string password = "Swordfish7";
    std::string minutes = "45";
    std::string graphics = "GR";
};

// The 52 lines of the DOOR.SYS layout.
std::string DoorSysFile(const DoorSysCall& call);

struct Door32Call {
    std::string commType = "2";
    std::string handle = "-1";
    std::string rate = "38400";
    std::string realName = "Jane Caller";
    std::string alias = "Janey";
    std::string minutes = "45";
    std::string emulation = "1";
    std::string node = "1";
};

// The 11 lines of the DOOR32.SYS layout, as Mystic writes it.
std::string Door32SysFile(const Door32Call& call);

// The 8 lines of the configuration file for a DOOR.SYS host.
std::string ConfigurationFile(const std::string& returnToName, const std::string& dropFilePath,
                              const std::string& lockedSpeed = "NONE");

// One of the drop files that a real host wrote, by its path below the shared drop-file folder.
std::string SharedDropFile(const std::string& relativePath);

// Line `number` (from 1) of a text whose lines end in LF, CR LF or a lone CR; empty past its end.
std::string LineOf(const std::string& text, int number);
// The text with line `number` replaced, its line end kept.
std::string WithLine(const std::string& text, int number, const std::string& line);

}  // namespace e2e
