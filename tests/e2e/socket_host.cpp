/*
 * Plays a host that takes a caller over TCP on the loopback address and runs the door with that
 * connection already open. The constructor opens the listener, acceptCaller() takes one connection
 * and greets it, and start() writes the door's files and hands over to startProgram(), which
 * forks. A caller must be accepted before the start for the door to inherit its socket.
 * Descriptors are opened close-on-exec, and the child lifts that for just the ones the door is to
 * have.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "e2e/call_files.h"
#include "e2e/socket_host.h"

namespace e2e {
namespace {

// IAC WILL ECHO, IAC WILL SUPPRESS-GO-AHEAD: the host echoes, in character mode.
const std::string kGreeting = "\xff\xfb\x01\xff\xfb\x03";

// Clears only the one flag and keeps the others. Called in the child, it leaves the parent's
// descriptors as they were.
void KeepAcrossExec(int descriptor) { fcntl(descriptor, F_SETFD, fcntl(descriptor, F_GETFD) & ~FD_CLOEXEC); }

}  // namespace

SocketHost::SocketHost() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the system pick a free port; getsockname() then puts the chosen one into
    // address.
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 4) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the host cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    otherLine_ = ends[0];
    otherLineEnd_ = ends[1];
}

SocketHost::~SocketHost() {
    process_.stop();
    for (int fd : {listener_, caller_, otherLine_, otherLineEnd_})
        if (fd >= 0) ::close(fd);
}

void SocketHost::acceptCaller() {
    pollfd p{listener_, POLLIN, 0};
    // Waiting in poll() first makes a missing caller an error after kPatience, where accept4()
    // alone would block for good.
    if (::poll(&p, 1, static_cast<int>(kPatience.count())) != 1) throw std::runtime_error("no caller connected");
    caller_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (caller_ < 0) throw std::runtime_error("accept failed");
    if (!WriteAll(caller_, kGreeting)) throw std::runtime_error("the greeting did not go out");
}

void SocketHost::start(const std::string& door32, const Environment& environment, const std::string& lockedSpeed) {
    files_.write("door32.sys", door32);
    std::string configuration = ConfigurationFile("Mystic BBS", (files_ / "door32.sys").string(), lockedSpeed);
    files_.write("door.cfg", WithLine(configuration, 5, "DOOR32"));
    startProgram(DOOR_EXECUTABLE, {(files_ / "door.cfg").string()}, environment);
}

void SocketHost::startProgram(const std::string& program, const std::vector<std::string>& arguments,
                              const Environment& environment) {
    // Built before the fork, so that the child has little left to do but system calls until it
    // executes the program.
    DoorCommand command(arguments, environment, directory_.path(), kUtf8Locale, program);
    std::string errorPath = (errorFiles_ / "stderr").string();
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // A new session has no controlling terminal, so the door cannot reach the one the tests
        // run on.
        setsid();
        int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
        int errors = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // dup2() copies do not carry close-on-exec, so the three standard streams survive. _exit()
        // keeps the child from running the test program's exit handlers.
        if (nothing < 0 || errors < 0 || dup2(nothing, STDIN_FILENO) < 0 || dup2(nothing, STDOUT_FILENO) < 0 ||
            dup2(errors, STDERR_FILENO) < 0)
            _exit(127);
        // The pipe's writing end is left out and stays with the host alone.
        for (int inherited : {caller_, listener_, otherLine_})
            if (inherited >= 0) KeepAcrossExec(inherited);
        command.execute();
    }
    process_.adopt(pid);
}

bool SocketHost::waitFor(Endpoint& caller, const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return WaitUntil({&caller}, done, timeout);
}

std::optional<int> SocketHost::waitForExit(Endpoint& caller, std::chrono::milliseconds timeout) {
    waitFor(caller, [&] { return process_.ended(); }, timeout);
    // Bytes sent just before the door ended may still be waiting in the connection.
    caller.drain();
    return process_.status();
}

// Compares device and inode, not descriptor numbers, so a duplicate under another number counts
// too.
bool SocketHost::doorHolds(int descriptor) const {
    struct stat mine {};
    if (descriptor < 0 || fstat(descriptor, &mine) != 0) return false;
    // With an error code, a process that is gone gives an empty walk, and so false, instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(
             "/proc/" + std::to_string(process_.pid()) + "/fd", error)) {
        struct stat theirs {};
        if (stat(entry.path().c_str(), &theirs) == 0 && theirs.st_dev == mine.st_dev && theirs.st_ino == mine.st_ino)
            return true;
    }
    return false;
}

}  // namespace e2e
