#pragma once
// What the sysop's scenario tests share: finding a line on the screen and writing the files of
// a remote call the harness's own call does not cover.
#include <string>

#include "support/door_harness.h"

namespace sysop_scenarios {

// The row whose text, trailing blanks trimmed, is exactly the line; 0 when no row is.
inline int RowOf(const testing_support::DoorHarness& h, const std::string& line) {
    for (int r = 1; r <= platform::kScreenRows; ++r)
        if (h.rowTrimmed(r) == line) return r;
    return 0;
}

// A remote call without colour whose configuration names its own board to return to.
inline std::string RemoteCallReturningTo(testing_support::DoorHarness& h, const std::string& returnTo) {
    h.remoteCall("NG");
    return h.writeConfiguration({.returnTo = returnTo});
}

// A remote call of a Wildcat host, the host's type written as given; lines 1, 6, 20 and 29 of
// the drop file are told apart.
inline std::string WildcatCall(testing_support::DoorHarness& h, const std::string& hostType) {
    std::string dropFile;
    for (int line = 1; line <= 31; ++line) {
        std::string value = "0";
        if (line == 1) value = "Wild Caller";
        if (line == 5) value = "30";
        if (line == 6) value = "COLOR";
        if (line == 20) value = "LINE TWENTY";
        if (line == 27) value = "8";
        if (line == 28) value = "REMOTE";
        if (line == 29) value = "COM1";
        dropFile += value + "\r\n";
    }
    h.directory.write("CALLINFO.BBS", dropFile);
    return h.writeConfiguration({.dropFile = "CALLINFO.BBS", .hostType = hostType});
}

}  // namespace sysop_scenarios
