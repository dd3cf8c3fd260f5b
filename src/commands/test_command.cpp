// norvika-door --test CONFIG: a host's set-up checked as a call reads it, before a caller finds what is
// wrong; one verdict per check, nothing written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/system_error.h"
#include "platform/terminal/terminal_text.h"
#include "platform/attach/run_directory.h"
#include "platform/factories.h"
#include "platform/terminal/terminal_width.h"
#include "core/door.h"
#include "core/run_time_error.h"
#include "console/door_text.h"
#include "directory/bulletin_file.h"
#include "directory/capacity.h"
#include "directory/directory_file.h"
#include "directory/file_to_write.h"
#include "startup/configuration_file.h"
#include "commands/directory_command_line.h"
#include "startup/door32_drop_file.h"
#include "startup/drop_file.h"
#include "startup/start_door.h"
#include "commands/directory_command_line.h"
#include "commands/command_table.h"

namespace commands {
namespace {

// A console that nobody sees: the check draws nothing and takes no key.
class NoConsole final : public platform::Console {
public:
    void present(const platform::TextScreen&) override {}
    std::optional<std::string> takeKey() override { return std::nullopt; }
    void trapKeys(const std::vector<platform::SpecialKey>&) override {}
    std::optional<platform::SpecialKey> takeTrappedKey() override { return std::nullopt; }
    bool headless() const override { return true; }
};

class NoShell final : public platform::Shell {
public:
    void run() override {}
};

class NoLog final : public platform::SystemLog {
public:
    void error(std::string_view) override {}
};

// The line opener of a call that opens nothing: it notes the settings the call would open the
// caller's line with, and which descriptor the host would hand over. Where the port's line is, it
// asks the real opener.
class NotingLineOpener final : public platform::LineOpener {
public:
    explicit NotingLineOpener(platform::LineOpener& real) : real_(real) {}

    std::unique_ptr<platform::CallerLine> open(const platform::PortSettings& settings) override {
        opened = settings;
        return nullptr;
    }
    std::unique_ptr<platform::CallerLine> openHandedOver(int descriptor, const platform::PortSettings&) override {
        handedOver = descriptor;
        return nullptr;
    }
    bool onStandardStreams(const std::string& port) const override { return real_.onStandardStreams(port); }
    void closeInheritedExcept(int) override {}

    std::optional<platform::PortSettings> opened;
    std::optional<int> handedOver;

private:
    platform::LineOpener& real_;
};

enum class Verdict { Passed, Failed, Noted };

class Report {
public:
    void passed(const std::string& check, const std::string& detail) { say(Verdict::Passed, check, detail, ""); }
    void failed(const std::string& check, const std::string& detail, const std::string& fix) {
        say(Verdict::Failed, check, detail, fix);
    }
    void noted(const std::string& check, const std::string& detail) { say(Verdict::Noted, check, detail, ""); }
    int status() const { return failures_ == 0 ? 0 : 1; }
    int failures() const { return failures_; }

private:
    void say(Verdict verdict, const std::string& check, const std::string& detail, const std::string& fix) {
        static const char* const kWords[] = {"ok  ", "FAIL", "note"};
        if (verdict == Verdict::Failed) ++failures_;
        std::printf("%s  %s: %s\n", kWords[static_cast<int>(verdict)], platform::PrintableForTerminal(check).c_str(),
                    platform::PrintableForTerminal(detail).c_str());
        if (!fix.empty()) std::printf("      fix: %s\n", platform::PrintableForTerminal(fix).c_str());
    }

    int failures_ = 0;
};

// A failure of a reader in the words the call's system log would give, with the number.
struct Failure {
    int number;
    std::string text;
    bool linkOrDevice = false;  // a path written through a link that is not followed, or a block device
};

template <typename Steps>
std::optional<Failure> Attempt(Steps steps) {
    try {
        steps();
    } catch (const directory::WriteRefused& error) {
        return Failure{error.number, error.what(), true};
    } catch (const core::RunTimeError& error) {
        // A failure the door numbered itself names only the file: the system's reason goes after it.
        return Failure{error.number, core::WithSystemReason(error)};
    } catch (const platform::SystemError& error) {
        return Failure{core::FailureNumberFor(error), error.what()};
    }
    return std::nullopt;
}

std::string WithNumber(const Failure& failure) {
    return failure.text + " (a call ends with ERROR " + std::to_string(failure.number) + ")";
}

std::string ErrnoText(int error) { return std::strerror(error); }

std::string FolderOf(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// What keeps the door from making or writing files in a folder, and its errno.
struct FolderFault {
    std::string text;
    int error;
};

// A folder the door makes or writes files in: there, and this user may write in it.
std::optional<FolderFault> FolderProblem(const std::string& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0)
        return FolderFault{"the folder " + folder + " is not there: " + ErrnoText(errno), errno};
    if (!S_ISDIR(status.st_mode)) return FolderFault{folder + " is not a folder", ENOTDIR};
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return FolderFault{"cannot write in " + folder + ": " + ErrnoText(errno), errno};
    return std::nullopt;
}

// The eight lines and the settings after them, taken as the call's settings; nothing when the
// file cannot be read as a configuration.
std::optional<startup::Configuration> CheckConfiguration(Report& report, core::Door& door, const std::string& path) {
    const std::string check = "configuration file " + path;
    startup::Configuration configuration;
    if (auto failure = Attempt([&] { configuration = startup::ReadConfiguration(path); })) {
        report.failed(check, WithNumber(*failure),
                      failure->number == core::kInputPastEndOfFile
                          ? "give it all 8 lines (norvika-door(1) lists them); an unused line may be empty"
                          : "name the file as the host's door script does, readable by the host's user");
        return std::nullopt;
    }
    TakeConfiguration(door, path, configuration);
    report.passed(check, std::to_string(configuration.lineCount) + " line" +
                             (configuration.lineCount == 1 ? "" : "s") + ", read as a call reads them");
    return configuration;
}

// The CAPACITY= line, when there is one, as a call takes it.
void CheckCapacity(Report& report, const startup::Configuration& configuration) {
    if (!configuration.capacity) return;
    const std::string check = "CAPACITY=" + *configuration.capacity;
    if (auto failure = Attempt([&] { startup::TakeCapacity(configuration); })) {
        report.failed(check, WithNumber(*failure),
                      "write CAPACITY= with a whole number from 1 to " + std::to_string(directory::kLargestCapacity) +
                          ", or leave the line out for " + std::to_string(directory::kDefaultCapacity) + " entries");
        return;
    }
    if (std::getenv(directory::kCapacityVariable) != nullptr)
        report.passed(check, std::string(directory::kCapacityVariable) + " is set, and a call takes that instead");
    else
        report.passed(check, "the directory holds up to " + std::to_string(directory::DirectoryCapacity()) + " entries");
}

std::string LayoutName(const core::Door& door) {
    if (startup::IsDoor32Host(door)) return "DOOR32.SYS";
    if (console::UpperCase(door.state.hostBbsType) == "WILDCAT") return "Wildcat";
    return "DOOR.SYS";
}

std::string DeviceVariable(const std::string& port) { return port == "COM1" ? "NORVIKA_COM1" : "NORVIKA_COM2"; }

// The device a call opens for the port: NORVIKA_COM1 or NORVIKA_COM2, else the PC's own port.
std::string DeviceOf(const std::string& port) {
    const char* device = std::getenv(DeviceVariable(port).c_str());
    if (device != nullptr && *device != '\0') return device;
    return port == "COM1" ? "/dev/ttyS0" : "/dev/ttyS1";
}

std::string LineWhere(const core::Door& door, const NotingLineOpener& lines) {
    std::string port = door.state.comPortName;
    if (lines.handedOver) return "the descriptor " + std::to_string(*lines.handedOver) + " the host hands over, else " +
                                 port;
    if (lines.onStandardStreams(port)) return port + ", the door's standard input and output";
    return port + ", the device " + DeviceOf(port);
}

// The device of a port, as the call opens it, looked at and opened only to read: there, a
// terminal, and this user may read and write it. A socket there is connected to by the call and
// is left alone.
void CheckDevice(Report& report, const std::string& port) {
    const std::string device = DeviceOf(port);
    const std::string check = "caller's line " + port + " (" + DeviceVariable(port) + "=" + device + ")";
    const std::string fix = "set " + DeviceVariable(port) +
                            " in the host's door script to the caller's terminal device, or to stdio where the host "
                            "gives the caller on the door's standard input and output";
    auto fail = [&](const std::string& what, int error) {
        report.failed(check, what + " (a call ends with ERROR " + std::to_string(core::FailureNumberForErrno(error)) + ")",
                      error == EACCES || error == EPERM
                          ? "let the host's user read and write " + device + " (often through its group, such as dialout)"
                          : fix);
    };
    struct stat status {};
    if (::stat(device.c_str(), &status) != 0) return fail("not there: " + ErrnoText(errno), errno);
    if (S_ISSOCK(status.st_mode)) return report.passed(check, "a socket: a call connects to it");
    if (!S_ISCHR(status.st_mode)) return fail("not a terminal device", ENOTTY);
    if (::access(device.c_str(), R_OK | W_OK) != 0) return fail("cannot open it: " + ErrnoText(errno), errno);
    int descriptor = ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return fail("cannot open it: " + ErrnoText(errno), errno);
    bool terminal = platform::IsTerminal(descriptor);
    ::close(descriptor);
    if (!terminal) {
        report.failed(check, "a device, but no terminal: no caller is on it", fix);
        return;
    }
    report.passed(check, "a terminal device this user may open for reading and writing");
}

// The ports' devices that the door script names, for a call whose drop file does not say which
// port it is on yet.
void CheckNamedDevices(Report& report) {
    for (const std::string port : {"COM1", "COM2"}) {
        const char* device = std::getenv(DeviceVariable(port).c_str());
        if (device == nullptr || *device == '\0' || std::string(device) == "stdio") continue;
        CheckDevice(report, port);
    }
}

void CheckDropFile(Report& report, core::Door& door, const NotingLineOpener& lines) {
    const std::string& path = door.state.dropFilePath;
    std::string layout = LayoutName(door);
    const std::string check = "drop file " + path;
    if (path.empty()) {
        report.failed("drop file", "line 4 of " + door.state.configurationPath +
                                       " is empty: it names no drop file (a call ends with ERROR " +
                                       std::to_string(core::kBadFileName) + ")",
                      "give line 4 the full path of the " + layout +
                          " the host writes for the call; a host's door script writes it from the drop file it is given");
        CheckNamedDevices(report);
        return;
    }
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 && errno == ENOENT) {
        report.noted(check, "not written yet: checked the rest");
        CheckNamedDevices(report);
        return;
    }
    std::optional<Failure> failure = Attempt([&] { startup::ReadDropFile(door); });
    bool ofTheFile = failure && failure->number != core::kRateCodeOutOfRange && failure->number != core::kBadPortSettings;
    if (ofTheFile) {
        report.failed(check, WithNumber(*failure),
                      failure->number == core::kInputPastEndOfFile
                          ? "the host writes " + layout + " with all its lines; check the host type on line 5"
                          : "line 4 names the file the host writes for the call, readable by the host's user");
        return;
    }
    report.passed(check, "readable and whole");
    bool ofTheLine = failure && failure->number == core::kBadPortSettings &&
                     failure->text.starts_with("bad port settings");
    if (failure && !ofTheLine) {
        report.failed(layout + " fields", WithNumber(*failure),
                      "write the drop file as " + layout + " (norvika-door(1)), or set line 5 to the layout the host writes");
        return;
    }
    report.passed(layout + " fields", door.state.isLocal ? "a local call, nobody on the line" : "a remote call");
    if (door.state.isLocal) return;
    if (ofTheLine) {
        report.failed("line settings", WithNumber(*failure),
                      "line 8 of the configuration: NONE or a speed; the drop file's port COM1 or COM2");
        return;
    }
    report.passed("line settings", startup::PortOpenText(door) + " on " + LineWhere(door, lines));
    if (!lines.handedOver && lines.opened && !lines.onStandardStreams(lines.opened->port))
        CheckDevice(report, lines.opened->port);
}

void CheckDirectoryFile(Report& report) {
    const std::string check = std::string(directory::kDirectoryFileName);
    std::optional<int> entries;
    // Looked at first, and opened only as a plain file and only to read it: a FIFO, a device or a
    // link to one is never opened, and nothing is opened for writing.
    if (auto failure = Attempt([&] {
            if (!directory::PlainFileThere(directory::kDirectoryFileName)) return;
            auto file = directory::OpenExistingDirectory(directory::kDirectoryFileName, CommandLockWait("--test"));
            if (!file) return;
            entries = directory::CountEntries(*file);
            directory::RefuseUnwritable(directory::kDirectoryFileName);
        })) {
        report.failed(check, WithNumber(*failure),
                      failure->number == core::kPathFileAccessError
                          ? "NORVIKA.DAT in the door's folder must be a plain file"
                          : "the host's user reads and writes NORVIKA.DAT: chown or chmod u+rw it");
        return;
    }
    if (entries) {
        report.passed(check, "readable and writable, " + EntriesText(static_cast<std::uint64_t>(*entries)));
        return;
    }
    if (auto problem = FolderProblem(".")) {
        report.failed(check, "not there, and a call cannot make it: " + problem->text,
                      "let the host's user write in the door's folder, or make NORVIKA.DAT as that user");
        return;
    }
    report.passed(check, "not there yet: a call makes it as " + DirectoryFileWhere());
}

// The number a call's Q ends with when the bulletin's folder fails so: a missing folder is a path
// not found, as the bulletin's replacement file reports it.
int BulletinFailureNumber(int error) { return error == ENOENT ? core::kPathNotFound : core::FailureNumberForErrno(error); }

void CheckBulletins(Report& report, const core::Door& door) {
    const auto& s = door.state;
    std::vector<directory::FileInUse> filesInUse = {
        {directory::kDirectoryFileName, "the directory file"},
        {s.configurationPath, "the configuration file"},
        {s.dropFilePath, "the drop file"},
    };
    // The web page of an HTML= line and the dialing directory of a SYNCTERM= line are written at Q
    // as the bulletins are, and checked as they are.
    struct Bulletin {
        const char* what;
        const std::string& path;
        const char* setting;  // the configuration's line that names it, nothing for a bulletin
    } bulletins[] = {{"plain bulletin ", s.plainBulletinPath, nullptr},
                     {"ANSI bulletin ", s.ansiBulletinPath, nullptr},
                     {"web page HTML=", s.htmlPagePath, "HTML="},
                     {"dialing directory SYNCTERM=", s.syncTermPath, "SYNCTERM="}};
    for (const Bulletin& bulletin : bulletins) {
        std::string check = bulletin.what + bulletin.path;
        if (bulletin.setting && bulletin.path.empty()) continue;
        if (bulletin.path.empty()) {
            report.failed(check, "no path (a call ends with ERROR 64)", "give the bulletin's path on its line");
            continue;
        }
        if (auto problem = FolderProblem(FolderOf(bulletin.path))) {
            report.failed(check, problem->text + " (a call ends with ERROR " +
                                     std::to_string(BulletinFailureNumber(problem->error)) + ")",
                          "make the folder, writable by the host's user (mkdir -p " + FolderOf(bulletin.path) + ")" +
                              (bulletin.setting ? std::string(", or name another on the ") + bulletin.setting + " line"
                                                : std::string()));
            continue;
        }
        if (auto failure = Attempt([&] { directory::CheckBulletinPath(bulletin.path, filesInUse); })) {
            report.failed(check, WithNumber(*failure),
                          failure->number == core::kFileAlreadyOpen ? "give the bulletin a file of its own, not one the door reads"
                          : failure->linkOrDevice
                              ? "name a file, not a disk, by a path whose links are the host's user's or root's, "
                                "in folders no other user may write"
                              : "let the host's user write the bulletin (chmod u+w)");
            continue;
        }
        report.passed(check, "its folder is there and writable");
    }
}

void CheckRunDirectory(Report& report) {
    std::string path = platform::RunDirectoryPath();
    const std::string check = "run directory " + path;
    std::optional<Failure> failure = Attempt([&] { platform::CheckRunDirectory(path); });
    if (!failure) {
        report.passed(check, "this user's own; a console may attach to a call");
        return;
    }
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 && errno == ENOENT) {
        if (auto problem = FolderProblem(FolderOf(path))) {
            report.failed(check, "not there, and a call cannot make it: " + problem->text,
                          "set NORVIKA_RUN_DIR to a folder the host's user may make");
            return;
        }
        report.passed(check, "not there yet; a call makes it");
        return;
    }
    report.failed(check, failure->text + " (a call goes on, but no console can attach)",
                  "make it the host's user's own with mode 0700, or set NORVIKA_RUN_DIR");
}

void CheckCharacterSet(Report& report) {
    const char* named = std::getenv("NORVIKA_CALLER_CHARSET");
    std::string check = "NORVIKA_CALLER_CHARSET";
    if (auto failure = Attempt([] { platform::CheckCallerCharacterSet(); })) {
        report.failed(check, std::string(named) + " is no character set the door knows (a call ends with ERROR " +
                                 std::to_string(failure->number) + ")",
                      "leave it unset for code page 437, or set utf-8, utf-8-input or auto");
        return;
    }
    std::string name = named != nullptr ? console::UpperCase(named) : "";
    if (name.empty()) report.passed(check, "unset: the caller gets code page 437");
    else if (name == "UTF-8-INPUT" || name == "UTF8-INPUT")
        report.passed(check, std::string(named) + ": code page 437 goes out as it is, and what the caller types is "
                                                  "read as UTF-8");
    else report.passed(check, std::string(named) + ", as the door knows it");
}


int CheckSetUp(const CommandArguments& arguments) {
    std::string path;
    for (const std::string& argument : arguments) path += (path.empty() ? "" : " ") + argument;
    if (path.empty()) return TellMisuse("--test", "the configuration file is needed (or LOCAL)");

    auto realLines = platform::MakeLineOpener();
    NotingLineOpener lines(*realLines);
    NoConsole console;
    NoShell shell;
    NoLog log;
    platform::SystemClock clock;
    platform::PollWaiter waiter;
    platform::Platform machine{console, clock, lines, shell, waiter, log};
    core::Door door(machine);

    Report report;
    if (console::UpperCase(path) == "LOCAL") {
        door.state.plainBulletinPath = startup::kLocalPlainBulletin;
        door.state.ansiBulletinPath = startup::kLocalAnsiBulletin;
        report.passed("LOCAL", "a call at the console: no configuration or drop file");
        CheckDirectoryFile(report);
        CheckBulletins(report, door);
    } else {
        // Every check runs whatever an earlier one found, so that one report names every fault; only
        // what needs the configuration waits for it.
        std::optional<startup::Configuration> configuration = CheckConfiguration(report, door, path);
        if (configuration) CheckCapacity(report, *configuration);
        if (configuration) CheckDropFile(report, door, lines);
        CheckDirectoryFile(report);
        if (configuration) CheckBulletins(report, door);
        CheckRunDirectory(report);
        CheckCharacterSet(report);
    }
    if (report.status() == 0) std::printf("A call with this set-up would start.\n");
    else std::printf("%d check%s failed: a call with this set-up would fail.\n", report.failures(),
                     report.failures() == 1 ? "" : "s");
    return report.status();
}

}  // namespace

extern const DoorCommand kTestCommand{"--test CONFIG", "check a host's set-up as a call would read it", CheckSetUp};

}  // namespace commands
