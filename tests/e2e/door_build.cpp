#include "e2e/door_build.h"

#include "e2e/call_files.h"
#include "e2e/caller_line.h"
#include "e2e/pty_terminal.h"
#include "e2e/temporary_directory.h"

namespace e2e {
namespace {

const std::string& Executable() {
    static const std::string bytes = ReadWholeFile(DOOR_EXECUTABLE);
    return bytes;
}

bool ExecutableContains(const std::string& text) { return Executable().find(text) != std::string::npos; }

// One remote call on a pty as COM1: the error log's line when the port refused to open.
std::optional<std::string> PortRefusal() {
    CallerLine line;
    PtyTerminal door;
    door.alsoRead(line);
    door.directory().write("DOOR.SYS", DoorSysFile({}));
    door.directory().write("door.cfg", ConfigurationFile("Probe BBS", "DOOR.SYS"));
    door.start({"door.cfg"}, {{"NORVIKA_COM1", line.devicePath()}});
    door.waitFor([&] { return !line.received().empty() || door.ended(); });
    if (!door.ended() || door.waitForExit() != 1) return std::nullopt;
    std::string log = door.directory().read("door.ERR");
    if (log.find(" at line 2 ") == std::string::npos) return std::nullopt;
    return log.substr(0, log.find_first_of("\r\n"));
}

}  // namespace

std::optional<std::string> MissingConsole() {
    // Every curses console starts with one of these; the headless stand-in links none of them.
    static const bool drawn = ExecutableContains(std::string("initscr") + '\0') ||
                              ExecutableContains(std::string("newterm") + '\0');
    if (drawn) return std::nullopt;
    return "the door's console is headless in this build (no curses in " DOOR_EXECUTABLE
           "): nothing reaches the sysop's terminal";
}

std::optional<std::string> MissingSerialDriver() {
    // The stand-in refuses every port with this text; a real driver that refuses a working pty
    // must fail the tests, not skip them.
    static const std::optional<std::string> why = []() -> std::optional<std::string> {
        if (!ExecutableContains("no serial driver: ")) return std::nullopt;
        auto refusal = PortRefusal();
        if (!refusal) return std::nullopt;
        return "the door has no serial driver in this build: a pty as COM1 fails to open (door.ERR: " + *refusal +
               ")";
    }();
    return why;
}

}  // namespace e2e
