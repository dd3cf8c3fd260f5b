#pragma once
// A caller on a pty: the door started as a BBS host starts it for a remote node, with a
// configuration file, a DOOR.SYS and NORVIKA_COM1 naming the pty's slave; the bench holds the
// master and is the caller's modem.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace bench {

// A measurement that cannot go on: the door did not show what the script waited for, or a
// system call failed.
struct BenchFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where a node's door writes its two bulletins.
struct Bulletins {
    std::string plain = "NORVIKA.BBS";
    std::string ansi = "NORVIKA.SCR";
};

// What the host starts for the call: the door, or the plain program it is measured beside; with
// a wrapper before it on the command line (strace, counting its system calls).
struct CalledProgram {
    std::string path = DOOR_EXECUTABLE;
    std::vector<std::string> wrapper = {};
};

class RemoteCall {
public:
    using Clock = std::chrono::steady_clock;

    // Writes node<node>.cfg and DOOR<node>.SYS into directory and starts the door there.
    RemoteCall(const std::filesystem::path& directory, int node, const Bulletins& bulletins = {},
               const CalledProgram& program = {});
    ~RemoteCall();
    RemoteCall(const RemoteCall&) = delete;
    RemoteCall& operator=(const RemoteCall&) = delete;

    pid_t pid() const { return pid_; }
    int master() const { return master_; }
    Clock::time_point startedAt() const { return startedAt_; }

    void send(std::string_view bytes);
    // Reads until text has arrived, and hands over everything up to and including it; the rest
    // stays for the next expect. Throws BenchFailure after ms without it.
    std::string expect(std::string_view text, int ms = 10000);
    // As expect, for whichever of the texts arrives first; its index.
    std::size_t expectOneOf(std::initializer_list<std::string_view> texts, int ms = 10000);
    // Reads whatever arrives within ms; keeps it for the next expect.
    void drain(int ms);
    // The caller hangs up: the master side of the pty closes.
    void hangUp();
    // The caller hangs up and the door is sent SIGHUP, as the line's hang-up sends it to the
    // processes whose terminal the line is.
    void hangUpWithSignal();
    // Waits for the door to end: its exit status (128 + signal when killed), or -1 after ms.
    int wait(int ms);

private:
    bool readSome(int ms);

    pid_t pid_ = -1;
    int pidfd_ = -1;  // readable once the door has ended, for a wait that sees the moment
    int master_ = -1;
    int slave_ = -1;
    int node_ = 0;
    int exitStatus_ = -1;
    Clock::time_point startedAt_;
    std::string pending_;
    std::string lastExpected_;  // what expectOneOf handed over last
};

// The fields of a board as a caller types them in the add dialogue.
struct Board {
    std::string name, phone, baud, sysop, type, hours, notes;
};
// The 166-byte record the door stores for the board.
std::string RecordOf(const Board& board);

}  // namespace bench
