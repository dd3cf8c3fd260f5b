#pragma once
// The directory where calls without a terminal of their own listen for a console to attach: one
// of the user's own, that nobody else may enter, holding one socket per call.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace platform {

// $NORVIKA_RUN_DIR, else $XDG_RUNTIME_DIR/norvika-door, else /tmp/norvika-door-UID.
std::string RunDirectoryPath();

// Makes the directory with mode 0700 when it is missing. A directory that is another user's, that
// others may enter or that is no directory (a symbolic link among them) is refused: SystemError.
void MakePrivateRunDirectory(const std::string& path);

// The same test for a client, which makes nothing: a missing directory is ENOENT. Whoever owns a
// directory decides who listens in it, so a client trusts only its own user's, root's client too:
// another user's would be handed the sysop's keys.
void CheckRunDirectory(const std::string& path);

// A call's socket in the directory, by its name: node<node>-<process id>.
struct CallSocketName {
    int node = 0;
    pid_t pid = 0;
};
std::string CallSocketFileName(CallSocketName name);
std::optional<CallSocketName> ParseCallSocketFileName(const std::string& fileName);

// The call sockets in the directory, by path, in no particular order.
std::vector<std::string> CallSocketsIn(const std::string& directory);

// Removes the sockets of doors that are no longer running (killed where they could not clean up).
void RemoveSocketsOfEndedDoors(const std::string& directory);

}  // namespace platform
