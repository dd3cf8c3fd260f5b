#pragma once
// The caller's line over file descriptors: a serial device with modem lines, a pty, a unix socket
// or the door's own standard input and output, all read and written without blocking. Every wait
// of the line is bounded, and a SIGTERM from the host cuts it short.
#include <poll.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/line/caller_line.h"
#include "platform/line/line_settings.h"

namespace platform {

// The line's patience, in milliseconds.
struct LineTimings {
    // How long close() gives the caller to read the last output (see close()).
    int lastOutputWaitMs = 1000;
    // How long a line may take no byte at all before the caller counts as gone (a modem at a low
    // speed gets more: the time to send what the kernel holds for it).
    int stallMs = 10000;
    // Once the call is ending at the sysop's word (markEnding()), how long a line may take no byte
    // before what is left for it is dropped.
    int endingStallMs = 1000;
};

class SerialLine final : public CallerLine {
public:
    // Opens a device by its path: a terminal device or pty slave, or a unix socket to connect to.
    // A device that cannot be opened throws SystemError.
    static std::unique_ptr<SerialLine> OpenDevice(const std::string& path, const PortSettings& settings,
                                                  LineTimings timings = {});
    // The line over descriptors the door does not own, such as its standard input and output.
    static std::unique_ptr<SerialLine> OverDescriptors(int receive, int send, const PortSettings& settings,
                                                       LineTimings timings = {});
    // Puts back what the line changed (modes, flags) and closes what it owns, without sending.
    ~SerialLine() override;
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    void write(std::string_view bytes) override;
    // Sends everything queued, in one write() when the line takes it. A line that takes nothing
    // for stallMs counts as a caller who has gone. While it takes nothing, the door has its turn
    // (setOutputWait()) every quarter of a second and whenever the console's keyboard has bytes; a
    // flush within that turn sends what the line takes at once and leaves the rest to the wait in
    // progress.
    void flush() override;
    // Received characters are read from the kernel as many at a time as wait, and served from
    // the line's buffer; a read that leaves the kernel with nothing more is not followed by
    // another until the door's wait (noteWait()) or a look at the carrier sees bytes.
    int waiting() override;
    std::uint8_t readOne() override;
    // From what the line last learned; the descriptors are looked at again (and a modem's
    // carrier-detect line read) once that is more than a tenth of a second old.
    bool carrierDetected() override;
    // Sends everything queued and waits until the device has sent it, without the door's turns.
    void drain() override;
    // Drains, gives the caller lastOutputWaitMs after the last output to read it (unless the
    // caller has hung up or nothing was ever sent), clears HUPCL so that DTR stays raised, puts back the modes found.
    void close() override;
    int waitDescriptor() const override;
    void noteWait(Readiness seen) override;
    int carrierPollMs() const override;
    void setOutputWait(OutputWait wait) override { outputWait_ = std::move(wait); }
    void markEnding() override;

    // What the line found at opening, for the sysop's and the tests' eyes.
    bool hasModemLines() const { return modemLines_; }
    const PortSettings& settings() const { return settings_; }

private:
    using Clock = std::chrono::steady_clock;
    SerialLine(int receive, int send, bool owned, const PortSettings& settings, LineTimings timings);
    struct FoundTerminal {
        int descriptor;
        termios modes;
    };
    struct FoundFlags {
        int descriptor;
        int flags;
    };

    // How a sending waits while the line takes nothing.
    enum class Waiting { Not, Patiently, ServingTheDoor };

    void prepare();
    termios modesToPutBack(const FoundTerminal& terminal) const;
    void putInRawMode(const FoundTerminal& terminal);
    void receive();
    bool lookDue() const;
    bool noticeHangUp();
    void raiseDtr();
    long send(const char* bytes, std::size_t count);
    void sendQueued(Waiting waiting);
    nfds_t sendLooks(pollfd* looks) const;
    static bool sawHangUp(const pollfd* looks, nfds_t count);
    bool waitServingTheDoor(int leftMs);
    int stallLimitMs() const;
    int patienceLeftMs(Clock::time_point progress) const;
    void giveUpSending();
    void waitUntilSent();
    void waitForLastOutputRead();
    void loseCaller() { hungUp_ = true; }
    void release();
    std::vector<int> descriptors() const;

    int receive_;
    int send_;
    bool owned_;
    PortSettings settings_;
    LineTimings timings_;
    std::vector<FoundTerminal> terminals_;
    std::vector<FoundFlags> flags_;
    bool modemLines_ = false;
    long deviceSpeed_ = 0;  // bits per second of a device with modem lines, as it runs
    bool sendIsSocket_ = false;
    // Both descriptors are one open file (or there is one): a hang-up the door's wait does not
    // see on the receiving one has not happened on the sending one either.
    bool oneFile_ = true;
    bool hungUp_ = false;
    // The kernel may hold received bytes: a read is worth making.
    bool mayHaveInput_ = true;
    // When the line was last seen not hung up, by its own look or by the door's wait.
    Clock::time_point lookedAt_{};
    // The modem's carrier-detect line at the last look (a line without modem lines has carrier).
    bool carrier_ = true;
    bool released_ = false;
    bool everSent_ = false;
    Clock::time_point lastSent_{};
    OutputWait outputWait_;
    bool inDoorsTurn_ = false;
    // False once the line is destroyed: the door's turn may close and destroy it mid-flush.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool ending_ = false;
    Clock::time_point endingSince_{};
    bool dropping_ = false;  // the call is ending and the line took nothing: output is dropped
    std::string queued_;
    std::string received_;
    std::size_t receivedHead_ = 0;
};

}  // namespace platform
