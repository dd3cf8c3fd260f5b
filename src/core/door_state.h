#pragma once
// The door's settings and the caller's data for the call: one record for the whole run.
#include <array>
#include <cstdint>
#include <string>

namespace core {

constexpr int kDropFileLineCount = 35;

struct DoorState {
    std::string commandArg;
    std::string configurationPath;  // as typed on the command line; empty for a LOCAL call
    std::string returnToName;
    std::string dropFilePath;
    std::string hostBbsType;
    std::string plainBulletinPath;
    std::string ansiBulletinPath;
    std::string htmlPagePath;  // the web page of the directory a Q writes too; empty for none
    std::string syncTermPath;  // the SyncTERM dialing directory a Q writes too; empty for none
    std::string lockedSpeed;
    std::array<std::string, kDropFileLineCount + 1> dropFileLines{};  // entries 1 to 35; 0 unused
    std::string userName;
    int node = 0;  // the node number the drop file gives, else 0
    std::string baudText;
    std::string minutesLeftText;
    std::string comPortName;
    // The descriptor a DOOR32.SYS host hands over as the caller's line, or -1.
    int handedOverLine = -1;
    std::string portSettingsText;  // the line settings after the speed in the port-open text
    bool isLocal = false;
    bool sendLineFeeds = false;
    // The UART registers of the port, as the drop file names it; the line itself is asked for its
    // carrier and keeps DTR up in its own words, so no address goes further than here.
    std::uint16_t modemControlPort = 0;
    std::uint16_t modemStatusPort = 0;
    float callEndsAt = 0;
    std::string programName;
    std::string programVersion;
    std::string crText;
    std::string lfText;
    std::string consoleEraseText;
    std::string callerEraseText;
};

}  // namespace core
