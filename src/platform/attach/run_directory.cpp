#include "platform/attach/run_directory.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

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

std::optional<CallSocketName> ParseCallSocketFileName(const std::string& fileName) {
    int node = -1;
    int pid = -1;
    int used = 0;
    if (std::sscanf(fileName.c_str(), "node%d-%d%n", &node, &pid, &used) != 2) return std::nullopt;
    if (used != static_cast<int>(fileName.size()) || node < 0 || pid <= 0) return std::nullopt;
    CallSocketName name{node, static_cast<pid_t>(pid)};
    // Only the door's own spelling: "node03-7" is no name it makes.
    if (CallSocketFileName(name) != fileName) return std::nullopt;
    return name;
}

std::vector<std::string> CallSocketsIn(const std::string& directory) {
    std::vector<std::string> paths;
    DIR* listing = ::opendir(directory.c_str());
    if (listing == nullptr) return paths;
    while (dirent* entry = ::readdir(listing)) {
        std::string name = entry->d_name;
        if (!ParseCallSocketFileName(name)) continue;
        std::string path = directory + "/" + name;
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
