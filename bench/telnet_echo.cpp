// Keystroke to echo for a telnet caller whose socket the host hands over (DOOR32.SYS, as Mystic
// runs a door), beside the least a program that echoes a socket can take.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "measurements.h"
#include "remote_call.h"
#include "scratch_directory.h"

extern char** environ;

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
// With 1000 samples a side the 99th percentile still has nine values above it.
constexpr int kKeystrokes = 1000;

// A connected pair of loopback TCP sockets: the caller's end and the host's.
struct Connection {
    int caller = -1;
    int host = -1;
};

// Binds to port 0, so the kernel picks a free port, and getsockname reads back which one before
// the caller connects. The listener is closed once the pair exists.
Connection Connect() {
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw BenchFailure("listen on 127.0.0.1");
    Connection c;
    c.caller = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The kernel completes the connection while it waits in the listen queue, so connect returns
    // before accept is called and one thread can do both.
    if (c.caller < 0 || ::connect(c.caller, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw BenchFailure("connect to 127.0.0.1");
    c.host = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ::close(listener);
    if (c.host < 0) throw BenchFailure("accept");
    // Without TCP_NODELAY a small write could be held back until earlier data is acknowledged, and
    // that delay would end up in the times.
    int one = 1;
    ::setsockopt(c.caller, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(c.host, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return c;
}

// Ends a forked process with its scope, so an echo program or a door does not outlive a
// measurement that throws. waitpid after the kill leaves no zombie.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    ~Child() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_;
};

// The plain program: poll, read, write back, on the host's end.
pid_t StartPlainEcho(int socket) {
    pid_t pid = ::fork();
    // Only the parent returns; the child stays in the loop below until it exits.
    if (pid != 0) return pid;
    char buffer[256];
    for (;;) {
        pollfd p{socket, POLLIN, 0};
        if (::poll(&p, 1, -1) < 0 && errno != EINTR) _exit(1);
        ssize_t n = ::read(socket, buffer, sizeof buffer);
        if (n <= 0 || ::write(socket, buffer, static_cast<std::size_t>(n)) < 0) _exit(0);
    }
}

// The door as Mystic starts a DOOR32 door: the socket inherited, stdio on /dev/null, no terminal.
pid_t StartDoor(const std::filesystem::path& directory, int socket) {
    // Both streams are temporaries, closed at the end of their statements, so the files are
    // complete before the fork. The second line carries the socket's descriptor number, which
    // stays the same in the child across fork and exec.
    std::ofstream(directory / "door32.sys", std::ios::binary)
        << "2\r\n" << socket << "\r\n38400\r\nBench Host\r\n1\r\nBench Caller\r\nBench\r\n20\r\n999\r\n1\r\n1\r\n";
    std::ofstream(directory / "door.cfg", std::ios::binary)
        << "Bench BBS\r\n\r\n\r\n" << (directory / "door32.sys").string() << "\r\nDOOR32\r\nNORVIKA.BBS\r\nNORVIKA.SCR\r\nNONE\r\n";
    std::string config = (directory / "door.cfg").string();
    // Connect opened both ends close-on-exec. The child clears that flag on this socket alone, or
    // execve would close the very descriptor the drop file names; the caller's end stays out of
    // the door.
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::setsid();
    int nothing = ::open("/dev/null", O_RDWR);
    ::dup2(nothing, STDIN_FILENO);
    ::dup2(nothing, STDOUT_FILENO);
    ::dup2(nothing, STDERR_FILENO);
    ::fcntl(socket, F_SETFD, 0);
    if (::chdir(directory.c_str()) != 0) _exit(127);
    ::setenv("NORVIKA_CONSOLE", "none", 1);
    char* argv[] = {const_cast<char*>(DOOR_EXECUTABLE), config.data(), nullptr};
    ::execve(DOOR_EXECUTABLE, argv, environ);
    _exit(127);
}

// Reads until `text` has come; everything read is kept in `got`.
void Expect(int socket, std::string& got, const std::string& text) {
    auto until = Clock::now() + std::chrono::seconds(10);
    while (got.find(text) == std::string::npos) {
        pollfd p{socket, POLLIN, 0};
        if (Clock::now() > until || ::poll(&p, 1, 1000) <= 0) throw BenchFailure("no \"" + text + "\" from the door");
        char buffer[4096];
        ssize_t n = ::read(socket, buffer, sizeof buffer);
        if (n <= 0) throw BenchFailure("the connection closed");
        got.append(buffer, static_cast<std::size_t>(n));
    }
}

double OneKeystroke(int socket, char key, const std::string& answer) {
    // Starts empty, so only bytes read after this key can match its answer.
    std::string got;
    auto start = Clock::now();
    if (::write(socket, &key, 1) != 1) throw BenchFailure("write to the socket");
    Expect(socket, got, answer);
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Times one letter and then erases it, so the input is as long before each sample as before the
// last. Only the letter's time is returned, and the pauses lie outside it.
double Keystroke(int socket, int i, const std::string& eraseAnswer) {
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    // Goes through the alphabet: 0 gives 'a', 25 gives 'z' and 26 gives 'a' again.
    char letter = static_cast<char>('a' + i % 26);
    double us = OneKeystroke(socket, letter, std::string(1, letter));
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    // Waiting for the whole erase answer keeps its bytes out of the next letter's time.
    OneKeystroke(socket, '\b', eraseAnswer);
    return us;
}

// Takes a copy, since it sorts. The samples must not be empty; 1000 of them give the values at
// index 500 and 990.
std::pair<double, double> Summary(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples[samples.size() * 99 / 100]};
}

}  // namespace

void MeasureTelnetEcho(Table& table) {
    Connection plain = Connect();
    // The child has its own copy of the host's end from the fork, so the bench can close the one
    // it holds.
    Child plainEcho(StartPlainEcho(plain.host));
    ::close(plain.host);

    ScratchDirectory directory("telnet");
    Connection call = Connect();
    Child door(StartDoor(directory.path(), call.host));
    std::string got;
    Expect(call.caller, got, " to continue <--\r\n");
    // Enter as a telnet client sends it, and the client's late agreement to a host's greeting.
    const char enter[] = "\xff\xfd\x01\r";
    // sizeof counts the string's closing zero, so five bytes go out and the carriage return is
    // followed by NUL, as telnet has it.
    if (::write(call.caller, enter, sizeof enter) != static_cast<ssize_t>(sizeof enter)) throw BenchFailure("write");
    Expect(call.caller, got, "Enter Choice >>>");
    // Gives the rest of the screen time to arrive, so that the loop below can throw it away. A
    // letter left over from it would pass for the echo of the first keystroke.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    got.clear();
    // MSG_DONTWAIT makes recv fail when nothing is waiting, which ends the loop.
    for (char buffer[4096]; ::recv(call.caller, buffer, sizeof buffer, MSG_DONTWAIT) > 0;) {
    }

    std::vector<double> plainSamples, doorSamples;
    // The two programs take turns, so a change in the machine's load falls on both. They differ in
    // the erase answer: the plain one returns the backspace alone, the door also a space and a
    // second backspace.
    for (int i = 0; i < kKeystrokes; ++i) {
        plainSamples.push_back(Keystroke(plain.caller, i, "\b"));
        doorSamples.push_back(Keystroke(call.caller, i, "\b \b"));
    }
    auto [plainMedian, plainP99] = Summary(plainSamples);
    auto [doorMedian, doorP99] = Summary(doorSamples);
    ::close(plain.caller);
    ::close(call.caller);
    // The goal moves with the machine: if the plain echo takes 20 us, the door may take 40.
    table.add({"keystroke to echo, telnet socket handed over: median", doorMedian, plainMedian, 2 * plainMedian, "us"});
    table.add({"keystroke to echo, telnet socket handed over: 99th pct", doorP99, plainP99, 2 * plainP99, "us"});
}

}  // namespace bench
