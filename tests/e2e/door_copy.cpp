/*
 * Copies the door into a fresh temporary folder, opens both to mode 0755 and then tests the result
 * as the given user. The first step that fails writes its reason to why_ and ends the work, and an
 * empty why_ is what runnable() reports as success.
 */
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "e2e/door_copy.h"
#include "e2e/door_process.h"

namespace e2e {
namespace {

// Whether `user` may run `path`: asked of the system as that user, in a child that only checks.
bool RunnableBy(uid_t user, const std::string& path) {
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // Groups and gid go first, since after setuid() to an ordinary user the child may no
        // longer change them. access() judges by the real uid, which setuid() called as root also
        // sets.
        if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0) _exit(2);
        _exit(access(path.c_str(), X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

DoorCopy::DoorCopy(uid_t user) {
    std::string door = DoorUnderTest();
    path_ = (folder_ / "norvika-door").string();
    std::error_code error;
    std::filesystem::copy_file(door, path_, error);
    if (error) {
        why_ = "cannot copy " + door + " to " + path_ + ": " + error.message();
        return;
    }
    if (chmod(folder_.path().c_str(), 0755) != 0 || chmod(path_.c_str(), 0755) != 0) {
        why_ = "cannot open " + path_ + " to other users";
        return;
    }
    if (!RunnableBy(user, path_))
        why_ = "uid " + std::to_string(user) + " cannot run " + path_ +
               " (a folder above it is closed to that user: set TMPDIR to a folder every user may enter)";
}

}  // namespace e2e
