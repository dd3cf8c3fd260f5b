#include "platform/attach/run_directory.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "platform/system/system_error.h"

namespace platform {
namespace {

constexpr const char* kSocketPrefix = "node";

std::string FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Whether the directory is private to its owner, and the owner is this process's user.
void CheckPrivate(const std::string& path) {
    struct stat info {};
    // Not followed: a link in a shared directory such as /tmp may lead anywhere.
    if (::lstat(path.c_str(), &info) != 0) throw SystemError(SystemError::Step::Open, "use as the run directory", path, errno);
    if (!S_ISDIR(info.st_mode)) throw SystemError(SystemError::Step::Open, "use as the run directory", path, ENOTDIR);
    uid_t me = ::geteuid();
    if (info.st_uid != me)
        throw SystemError(SystemError::Step::Open, "use a run directory of another user", path, EPERM);
    if ((info.st_mode & 077) != 0)
        throw SystemError(SystemError::Step::Open, "use a run directory that others may enter", path, EPERM);
}

}  // namespace

std::string RunDirectoryPath() {
    std::string chosen = FromEnvironment("NORVIKA_RUN_DIR");
    if (!chosen.empty()) return chosen;
    std::string runtime = FromEnvironment("XDG_RUNTIME_DIR");
    if (!runtime.empty() && runtime[0] == '/') return runtime + "/norvika-door";
    return "/tmp/norvika-door-" + std::to_string(::geteuid());
}

void MakePrivateRunDirectory(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        throw SystemError(SystemError::Step::Open, "make the run directory", path, errno);
    CheckPrivate(path);
}

void CheckRunDirectory(const std::string& path) { CheckPrivate(path); }

std::string CallSocketFileName(CallSocketName name) {
    return kSocketPrefix + std::to_string(name.node) + "-" + std::to_string(name.pid);
}

// Only the door's own spelling ("node03-7" is no name it makes): read without the C library's
// scanning and without spelling the name again, since a listing reads one for every entry.
std::optional<CallSocketName> ParseCallSocketFileName(const std::string& fileName) {
    std::string_view rest = fileName;
    // A number as the door writes it: digits, no leading zero, within an int.
    auto number = [&rest]() -> std::optional<int> {
        std::size_t digits = 0;
        long long value = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
            value = value * 10 + (rest[digits] - '0');
            if (value > std::numeric_limits<int>::max()) return std::nullopt;
            ++digits;
        }
        if (digits == 0 || (digits > 1 && rest[0] == '0')) return std::nullopt;
        rest.remove_prefix(digits);
        return static_cast<int>(value);
    };
    if (!rest.starts_with(kSocketPrefix)) return std::nullopt;
    rest.remove_prefix(std::string_view(kSocketPrefix).size());
    std::optional<int> node = number();
    if (!node || !rest.starts_with('-')) return std::nullopt;
    rest.remove_prefix(1);
    std::optional<int> pid = number();
    if (!pid || *pid <= 0 || !rest.empty()) return std::nullopt;
    return CallSocketName{*node, static_cast<pid_t>(*pid)};
}

std::vector<std::string> CallSocketsIn(const std::string& directory) {
    std::vector<std::string> paths;
    DIR* listing = ::opendir(directory.c_str());
    if (listing == nullptr) return paths;
    while (dirent* entry = ::readdir(listing)) {
        std::string name = entry->d_name;
        if (!ParseCallSocketFileName(name)) continue;
        std::string path;
        path.reserve(directory.size() + 1 + name.size());
        path.append(directory).append(1, '/').append(name);
        // The listing mostly says what the entry is; only a file system that does not is asked.
        if (entry->d_type == DT_SOCK) {
            paths.push_back(path);
            continue;
        }
        struct stat info {};
        if (entry->d_type == DT_UNKNOWN && ::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
            paths.push_back(path);
    }
    ::closedir(listing);
    return paths;
}

// A door binds its socket under a hidden name and renames it once it listens, so that a socket
// under a call's name always answers; a door killed in between leaves the hidden one.
void RemoveSocketsOfEndedDoors(const std::string& directory) {
    DIR* listing = ::opendir(directory.c_str());
    if (listing == nullptr) return;
    std::vector<std::string> ended;
    while (dirent* entry = ::readdir(listing)) {
        std::string fileName = entry->d_name;
        auto name = ParseCallSocketFileName(fileName[0] == '.' ? fileName.substr(1) : fileName);
        if (name && ::kill(name->pid, 0) != 0 && errno == ESRCH) ended.push_back(directory + "/" + fileName);
    }
    ::closedir(listing);
    for (const std::string& path : ended) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) ::unlink(path.c_str());
    }
}

}  // namespace platform
