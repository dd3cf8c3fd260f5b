/*
 * Plays a remote caller for one door process over a pty. The constructor writes the node's files,
 * opens the line and starts the program; bytes from the master gather in pending_, from which
 * expectOneOf cuts off everything up to a match. Two members carry the state of the call: master_
 * is -1 once the caller has hung up, and pid_ is -1 once the process has been reaped. Destruction
 * hangs up first, then waits, and kills only a process that is still running.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "remote_call.h"

extern char** environ;

namespace bench {
namespace fs = std::filesystem;
namespace {

// Call it straight after the failing call, since the reason is taken from errno.
[[noreturn]] void SystemFailure(const std::string& what) {
    throw BenchFailure(what + ": " + std::strerror(errno));
}

// An existing file is replaced, so a second call can use the same node number in the same
// directory.
void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw BenchFailure("cannot write " + path.string());
}

// A DOOR.SYS as hosts write it: 52 lines, CR LF ends; the door takes lines 1, 2, 3, 10, 19, 20.
std::string DoorSys(int node) {
    // The fields have no names, only line positions, so the lines that do not matter still go out,
    // as "0".
    std::string text;
    for (int line = 1; line <= 52; ++line) {
        std::string value = "0";
        if (line == 1) value = "COM1:";
        if (line == 2) value = "2400";
        if (line == 3) value = "8";
        if (line == 10) value = "Bench Caller " + std::to_string(node);
        if (line == 19) value = "999";
        if (line == 20) value = "GR";
        text += value + "\r\n";
    }
    return text;
}

// The bytes of what arrived, printable, for a failure's message.
std::string Visible(std::string_view bytes) {
    std::string out;
    // Unsigned, so that bytes from 128 up compare as large values and end as '.'.
    for (unsigned char c : bytes) {
        if (c >= 32 && c < 127) out += static_cast<char>(c);
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == 27) out += "\\e";
        else out += '.';
    }
    return out;
}

// Cuts text that is too long and fills short text with blanks: "2400" at width 12 gets eight
// blanks, at width 3 it becomes "240".
std::string Padded(const std::string& text, std::size_t width) {
    std::string field = text.substr(0, width);
    field.resize(width, ' ');
    return field;
}

}  // namespace

RemoteCall::RemoteCall(const fs::path& directory, int node, const Bulletins& bulletins, const CalledProgram& called)
    : node_(node) {
    std::string config = "node" + std::to_string(node) + ".cfg";
    std::string dropFile = "DOOR" + std::to_string(node) + ".SYS";
    // The drop file is named without its directory, because the child changes into that directory
    // before it runs the program.
    WriteFile(directory / config, "Bench BBS\r\nignored\r\nignored\r\n" + dropFile + "\r\nGAP\r\n" + bulletins.plain +
                                      "\r\n" + bulletins.ansi + "\r\nNONE\r\n");
    WriteFile(directory / dropFile, DoorSys(node));

    // Every descriptor is closed on exec, so that no door holds another node's line open.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) SystemFailure("posix_openpt");
    char slaveName[128];
    // The slave cannot be opened until it is unlocked, so these steps come before the open below.
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::ptsname_r(master_, slaveName, sizeof slaveName) != 0)
        SystemFailure("pty");
    // Held open by the bench too, so that the master reads nothing but what the door sends until the
    // caller hangs up, whenever the door opens and closes its side.
    slave_ = ::open(slaveName, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) SystemFailure("open pty slave");

    // Everything the child needs is built here: after fork() in a program with threads, only
    // async-signal-safe calls are allowed.
    std::vector<std::string> environment;
    // Settings the bench itself inherited are left out, so that the door sees only the two set
    // here.
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "NORVIKA_", 8) != 0) environment.emplace_back(*entry);
    environment.push_back(std::string("NORVIKA_COM1=") + slaveName);
    environment.push_back("NORVIKA_CONSOLE=none");
    std::vector<char*> envp;
    // envp points into the strings of environment, so that vector must not change from here until
    // exec; the same holds for words and argv.
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    // With a wrapper, its first word is the program run and the door is one of its arguments; pid_
    // is then the wrapper's process.
    std::vector<std::string> words = called.wrapper;
    words.push_back(called.path);
    words.push_back(config);
    std::string program = words.front();
    std::string where = directory.string();
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    // Taken before fork, so that times counted from startedAt include fork and exec.
    startedAt_ = Clock::now();
    pid_ = ::fork();
    if (pid_ < 0) SystemFailure("fork");
    if (pid_ == 0) {
        ::setsid();  // no controlling terminal: the door runs headless, as under a host in the background
        int null = ::open("/dev/null", O_RDWR);
        // _exit leaves the parent's copied stdio buffers unflushed and its exit handlers unrun.
        // Status 127 tells wait that the program was not started.
        if (null < 0 || ::chdir(where.c_str()) != 0) _exit(127);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::close_range(3, ~0U, 0);
        // A bare name, such as strace, is looked up along PATH; a name with a slash is used as it
        // is.
        if (program.find('/') == std::string::npos) ::execvpe(program.c_str(), argv.data(), envp.data());
        else ::execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // Where the kernel gives no pidfd this stays -1, and wait falls back on short sleeps.
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
}

RemoteCall::~RemoteCall() {
    hangUp();
    // A door that ended has been reaped by wait, which set pid_ to -1; only one still there after
    // 3 s is killed, and then reaped.
    if (pid_ > 0 && wait(3000) == -1) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (slave_ >= 0) ::close(slave_);
    if (pidfd_ >= 0) ::close(pidfd_);
}

void RemoteCall::send(std::string_view bytes) {
    std::size_t done = 0;
    // One write may take only part of the bytes, so it goes on from where the last one stopped.
    // After hangUp the descriptor is -1 and the write throws.
    while (done < bytes.size()) {
        ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) SystemFailure("node " + std::to_string(node_) + ": write to the caller's line");
        done += static_cast<std::size_t>(n);
    }
}

// Makes one poll and at most one read. True means it is worth going on, even when a signal
// interrupted the poll and nothing was added; false means time ran out, an error or the end.
bool RemoteCall::readSome(int ms) {
    pollfd fd{master_, POLLIN, 0};
    int ready = ::poll(&fd, 1, ms);
    if (ready < 0 && errno == EINTR) return true;
    if (ready <= 0) return false;
    char buffer[8192];
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

std::string RemoteCall::expect(std::string_view text, int ms) {
    expectOneOf({text}, ms);
    return std::move(lastExpected_);
}

// The match that ends first wins, and a tie goes to the text listed first. With "ab cd" pending,
// {"cd", "ab"} returns 1, hands over "ab" and leaves " cd". As the bench holds the slave open, a
// door that has died is noticed here only by the time running out.
std::size_t RemoteCall::expectOneOf(std::initializer_list<std::string_view> texts, int ms) {
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    std::size_t longest = 0;
    for (std::string_view text : texts) longest = std::max(longest, text.size());
    std::size_t from = 0;  // what was looked through already, but for a text cut at its end
    for (;;) {
        std::size_t best = std::string::npos;
        std::size_t which = 0;
        std::size_t k = 0;
        for (std::string_view text : texts) {
            std::size_t at = pending_.find(text, from);
            if (at != std::string::npos && (best == std::string::npos || at + text.size() < best)) {
                best = at + text.size();
                which = k;
            }
            ++k;
        }
        if (best != std::string::npos) {
            lastExpected_ = pending_.substr(0, best);
            pending_.erase(0, best);
            return which;
        }
        // Keeps the last longest - 1 bytes in the search, as a text may have arrived in part: with
        // 20 bytes pending and a longest text of 5, it goes on from 16.
        from = pending_.size() >= longest ? pending_.size() - longest + 1 : 0;
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
        // The search comes before this check, so text already pending is found even with ms of 0.
        // A false from readSome ends the wait only once the deadline has passed.
        if (left <= 0 || master_ < 0 || (!readSome(left) && Clock::now() >= end)) {
            std::string tail = pending_.size() > 240 ? pending_.substr(pending_.size() - 240) : pending_;
            std::string wanted;
            for (std::string_view text : texts) wanted += (wanted.empty() ? "\"" : " or \"") + Visible(text) + "\"";
            throw BenchFailure("node " + std::to_string(node_) + " did not show " + wanted + "; last bytes: \"" +
                               Visible(tail) + "\"");
        }
    }
}

void RemoteCall::drain(int ms) {
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (master_ >= 0) {
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
        if (left <= 0 || !readSome(left)) return;
    }
}

// Can be called again without harm. Setting -1 keeps the destructor from closing a number that may
// by then belong to another file.
void RemoteCall::hangUp() {
    if (master_ < 0) return;
    ::close(master_);
    master_ = -1;
}

void RemoteCall::hangUpWithSignal() {
    hangUp();
    // After a wait that reaped the door pid_ is -1, so no signal can reach a stranger with the
    // same number.
    if (pid_ > 0) ::kill(pid_, SIGHUP);
}

int RemoteCall::wait(int ms) {
    // The door can be reaped only once, so later calls get the stored status.
    if (pid_ < 0) return exitStatus_;
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        int status = 0;
        pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            pid_ = -1;
            // An exit status is passed on as it is; an end by SIGKILL, signal 9, gives 137.
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return exitStatus_;
        }
        if (done < 0 || Clock::now() >= end) return -1;
        // What the door says on its way out is read, so that it never waits on a full line.
        if (master_ >= 0) {
            // Short turns, so that waitpid is asked again soon; what is read stays in pending_.
            drain(5);
        } else if (pidfd_ >= 0) {
            pollfd ended{pidfd_, POLLIN, 0};
            // At least 1 ms: poll takes a negative time as forever, and 0 would spin through the
            // last fraction of a millisecond.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            ::poll(&ended, 1, static_cast<int>(std::max<long long>(1, left)));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
}

std::string RecordOf(const Board& board) {
    // The widths add up to 166 with no separators, so a change to one moves every field after it.
    return Padded(board.name, 30) + Padded(board.phone, 12) + Padded(board.baud, 4) + Padded(board.sysop, 30) +
           Padded(board.type, 10) + Padded(board.hours, 10) + Padded(board.notes, 70);
}

}  // namespace bench
