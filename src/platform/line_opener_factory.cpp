#include <unistd.h>

#include <cstdlib>

#include "platform/factories.h"
#include "platform/serial_line.h"

namespace platform {
namespace {

// A second for the caller to read the door's last output before it exits; ten seconds of a line
// that takes nothing before the caller counts as gone; a second for the goodbye of a call the
// sysop ends while the line takes nothing.
constexpr LineTimings kTimings{1000, 10000, 1000};

// The device behind a port name: NORVIKA_COM1 or NORVIKA_COM2 when set and not empty.
std::string DevicePath(const std::string& port) {
    bool com1 = port == "COM1";
    const char* named = std::getenv(com1 ? "NORVIKA_COM1" : "NORVIKA_COM2");
    if (named != nullptr && *named != '\0') return named;
    return com1 ? "/dev/ttyS0" : "/dev/ttyS1";
}

class DeviceLineOpener final : public LineOpener {
public:
    bool mayOpenStdio() const override { return DevicePath("COM1") == "stdio" || DevicePath("COM2") == "stdio"; }

    std::unique_ptr<CallerLine> open(const PortSettings& settings) override {
        std::string path = DevicePath(settings.port);
        // How Linux BBS hosts run native doors: the caller on the door's own stdin and stdout.
        if (path == "stdio")
            return SerialLine::OverDescriptors(STDIN_FILENO, STDOUT_FILENO, settings, kTimings);
        return SerialLine::OpenDevice(path, settings, kTimings);
    }
};

}  // namespace

std::unique_ptr<LineOpener> MakeLineOpener() { return std::make_unique<DeviceLineOpener>(); }

}  // namespace platform
