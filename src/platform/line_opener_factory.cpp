// The port names COM1 and COM2 to the NORVIKA_COM1 and NORVIKA_COM2 devices or stdio, in the caller's
// character set.
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "platform/system/inherited_descriptors.h"
#include "platform/system/system_error.h"
#include "platform/line/charset_probe.h"
#include "platform/line/kept_input_line.h"
#include "platform/line/plain_notice.h"
#include "platform/line/serial_line.h"
#include "platform/line/telnet_line.h"
#include "platform/line/utf8_line.h"
#include "platform/factories.h"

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

[[noreturn]] void Refuse(const std::string& doing, const std::string& what) {
    throw SystemError(SystemError::Step::Configure, doing, what, EINVAL);
}

enum class CallersCharset { Cp437, Utf8, Utf8Typed, AskTheTerminal };

// The caller's character set, as the host's door script names it in NORVIKA_CALLER_CHARSET: code
// page 437 unless it says UTF-8, or UTF-8 typed only (a host that converts the door's output for
// the caller but passes on what the caller types), or says to ask the caller's terminal at the
// start of the call.
CallersCharset CallersCharsetNamed() {
    const char* named = std::getenv("NORVIKA_CALLER_CHARSET");
    std::string name = named != nullptr ? named : "";
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (name.empty() || name == "cp437" || name == "437" || name == "ibm437") return CallersCharset::Cp437;
    if (name == "utf-8" || name == "utf8") return CallersCharset::Utf8;
    if (name == "utf-8-input" || name == "utf8-input") return CallersCharset::Utf8Typed;
    if (name == "auto") return CallersCharset::AskTheTerminal;
    Refuse("send the caller the character set " + name, "NORVIKA_CALLER_CHARSET");
}

// Asked, the terminal's answer decides; what the caller typed meanwhile is read first, in the
// caller's character set.
std::unique_ptr<CallerLine> InCallersCharacterSet(std::unique_ptr<CallerLine> line) {
    CallersCharset charset = CallersCharsetNamed();
    if (charset == CallersCharset::AskTheTerminal) {
        PollWaiter waiter;
        CharsetAnswer answer = AskCallersCharset(*line, waiter, [] { return std::chrono::steady_clock::now(); });
        if (!answer.typed.empty()) line = std::make_unique<KeptInputLine>(std::move(line), std::move(answer.typed));
        charset = answer.utf8 ? CallersCharset::Utf8 : CallersCharset::Cp437;
    }
    if (charset == CallersCharset::Cp437) return line;
    return std::make_unique<Utf8Line>(std::move(line),
                                      charset == CallersCharset::Utf8Typed ? Utf8Way::TypedOnly : Utf8Way::BothWays);
}

bool IsStreamSocket(int descriptor) {
    int type = 0;
    socklen_t length = sizeof type;
    return ::getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_STREAM;
}

// A socket that waits for connections (the host's own port) carries no caller.
bool IsListening(int descriptor) {
    int listening = 0;
    socklen_t length = sizeof listening;
    return ::getsockopt(descriptor, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) == 0 && listening != 0;
}

// A descriptor the door would take as a caller's line: a terminal, or a stream socket connected.
bool MayCarryACaller(int descriptor) {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) return false;
    if (S_ISSOCK(info.st_mode)) return IsStreamSocket(descriptor) && !IsListening(descriptor);
    return ::isatty(descriptor) != 0;
}

class DeviceLineOpener final : public LineOpener {
public:
    DeviceLineOpener() : inherited_(InheritedDescriptors::Take()) {}

    std::unique_ptr<CallerLine> open(const PortSettings& settings) override {
        CallersCharsetNamed();  // a name it cannot take is refused before the line is touched
        std::string path = DevicePath(settings.port);
        // How Linux BBS hosts run native doors: the caller on the door's own stdin and stdout. A
        // socket there carries the caller's bytes as they are, telnet or not.
        if (path == "stdio")
            return InCallersCharacterSet(SerialLine::OverDescriptors(STDIN_FILENO, STDOUT_FILENO, settings, kTimings));
        return InCallersCharacterSet(SerialLine::OpenDevice(path, settings, kTimings));
    }

    std::unique_ptr<CallerLine> openHandedOver(int descriptor, const PortSettings& settings) override {
        std::string what = "descriptor " + std::to_string(descriptor);
        if (descriptor == STDERR_FILENO) Refuse("take the door's standard error as the caller's line", what);
        bool standard = descriptor == STDIN_FILENO || descriptor == STDOUT_FILENO;
        if (descriptor < 0 || !(standard || inherited_.holds(descriptor))) return nullptr;
        struct stat info {};
        if (::fstat(descriptor, &info) != 0) return nullptr;
        CallersCharsetNamed();
        if (S_ISSOCK(info.st_mode)) {
            if (!IsStreamSocket(descriptor)) Refuse("take a socket that is no connection as the caller's line", what);
            if (IsListening(descriptor)) Refuse("take a listening socket (the host's own port) as the caller's line", what);
            auto line = SerialLine::OverDescriptors(descriptor, descriptor, settings, kTimings);
            return InCallersCharacterSet(std::make_unique<TelnetLine>(std::move(line)));
        }
        if (::isatty(descriptor))
            return InCallersCharacterSet(SerialLine::OverDescriptors(descriptor, descriptor, settings, kTimings));
        Refuse("take a descriptor that is neither a terminal nor a socket as the caller's line", what);
    }

    bool onStandardStreams(const std::string& port) const override { return DevicePath(port) == "stdio"; }

    void tellUnopenedLine(std::string_view text, const std::string& port, int handedOver) override {
        int descriptor = -1;
        bool standard = handedOver == STDIN_FILENO || handedOver == STDOUT_FILENO;
        if (handedOver >= 0 && (standard || inherited_.holds(handedOver)) && MayCarryACaller(handedOver))
            descriptor = handedOver;
        else if (port.empty() ? mayOpenStdio() : onStandardStreams(port))
            descriptor = STDOUT_FILENO;
        if (descriptor >= 0) SendPlainNotice(descriptor, text, std::chrono::milliseconds(kTimings.lastOutputWaitMs));
    }

    void closeInheritedExcept(int keep) override { inherited_.closeAllBut(keep); }

private:
    InheritedDescriptors inherited_;
};

}  // namespace

std::unique_ptr<LineOpener> MakeLineOpener() { return std::make_unique<DeviceLineOpener>(); }

void CheckCallerCharacterSet() { CallersCharsetNamed(); }

}  // namespace platform
