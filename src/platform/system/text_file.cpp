#include "platform/system/text_file.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/system/signals.h"
#include "platform/system/system_error.h"
#include "platform/system/waiter.h"

namespace platform {
namespace {

[[noreturn]] void Fail(SystemError::Step step, const char* doing, const std::string& path, int error) {
    throw SystemError(step, doing, path, error);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { if (fd_ >= 0) ::close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
private:
    int fd_;
};

void WriteAll(int descriptor, const std::string& path, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            Fail(SystemError::Step::Write, "write", path, errno);
        }
        done += static_cast<std::size_t>(put);
    }
}

// Appends to the file; whether there was one. A missing file is made first when asked for.
bool Append(const std::string& path, const std::string& bytes, bool createMissing) {
    Descriptor file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | (createMissing ? O_CREAT : 0), 0644));
    if (file.get() < 0 && errno == ENOENT && !createMissing) return false;
    if (file.get() < 0) Fail(SystemError::Step::Open, "open for appending", path, errno);
    WriteAll(file.get(), path, bytes);
    return true;
}

// Makes the file with the bytes in it, written into a temporary file beside it and linked to its
// name once whole; false when the name was taken meanwhile (another node made the file).
bool CreateWhole(const std::string& path, const std::string& bytes) {
    static int made = 0;
    std::string temporary = path + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(made++);
    auto create = [&] { return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644); };
    int descriptor = create();
    if (descriptor < 0 && errno == EEXIST) {
        // Left by an earlier door that had our process number: nobody writes it now.
        ::unlink(temporary.c_str());
        descriptor = create();
    }
    if (descriptor < 0) Fail(SystemError::Step::Open, "create", path, errno);
    Descriptor file(descriptor);
    struct Removed {
        const std::string& name;
        ~Removed() { ::unlink(name.c_str()); }
    } removed{temporary};
    WriteAll(file.get(), path, bytes);
    if (::fsync(file.get()) != 0) Fail(SystemError::Step::Write, "write", path, errno);
    if (::link(temporary.c_str(), path.c_str()) == 0) return true;
    if (errno == EEXIST) return false;
    // A file system without hard links (a DOS share) gets the file as it always did.
    if (errno == EPERM || errno == EOPNOTSUPP) return Append(path, bytes, true);
    Fail(SystemError::Step::Write, "create", path, errno);
}

using Clock = std::chrono::steady_clock;

// A wait for data looks at the signals this often, should a wake-up be missed.
constexpr int kTurnMs = 200;

// Waits until the file has data or its writer has gone. A signal that ends the call ends the
// wait, and so does the end of the time the whole file may take.
void WaitForData(const std::string& path, int descriptor, Clock::time_point deadline) {
    for (;;) {
        if (TerminationSignalled() || CallerGoneSignalled()) throw WaitInterrupted{};
        Clock::time_point now = Clock::now();
        if (now >= deadline) throw SystemError(SystemError::Step::Read, "wait for data from", path, ETIMEDOUT);
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        // A wake-up descriptor of -1 (no handlers installed) is left out by poll() itself.
        pollfd looks[2] = {{descriptor, POLLIN, 0}, {SignalWakeDescriptor(), POLLIN, 0}};
        int ready = ::poll(looks, 2, static_cast<int>(std::min<long long>(left, kTurnMs)));
        ClearSignalWake();
        if (ready > 0 && looks[0].revents != 0) return;
    }
}

}  // namespace

std::vector<std::string> ReadTextLines(const std::string& path, std::size_t maxLines,
                                       std::size_t maxLineBytes, std::chrono::milliseconds longestRead) {
    if (path.empty() || path.find('\0') != std::string::npos) Fail(SystemError::Step::Open, "open", path, EINVAL);
    // Opened without blocking, and read so: a pipe without a writer opens at once (and reads as an
    // empty file), and a pipe or terminal that holds its data back is waited for in poll().
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) Fail(SystemError::Step::Open, "open", path, errno);
    Clock::time_point deadline = Clock::now() + longestRead;

    std::vector<std::string> lines;
    std::string line;
    bool inLine = false;       // bytes seen since the last line end
    bool afterCr = false;      // a CR was the last line end: an LF right after it belongs to it
    char buffer[8192];
    // A file is read up to a bound: a drop file path that names a device such as /dev/zero, or a
    // file of gigabytes without a line end, must not keep the door reading for ever.
    constexpr std::size_t kLongestFile = 16u << 20;
    std::size_t total = 0;
    while (lines.size() < maxLines && total < kLongestFile) {
        ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                WaitForData(path, file.get(), deadline);
                continue;
            }
            Fail(SystemError::Step::Read, "read", path, errno);
        }
        if (got == 0) break;
        total += static_cast<std::size_t>(got);
        for (ssize_t i = 0; i < got && lines.size() < maxLines; ++i) {
            char c = buffer[i];
            if (c == 26) goto end_of_file;
            if (c == '\n' && afterCr) { afterCr = false; continue; }
            afterCr = false;
            if (c == '\r' || c == '\n') {
                lines.push_back(std::move(line));
                line.clear();
                inLine = false;
                afterCr = c == '\r';
                continue;
            }
            inLine = true;
            if (line.size() < maxLineBytes) line.push_back(c);
        }
    }
end_of_file:
    if (inLine && lines.size() < maxLines) lines.push_back(std::move(line));
    return lines;
}

// Another node may make the file between the steps; its lines and ours all stay.
void AppendToFile(const std::string& path, const std::string& bytes) {
    if (Append(path, bytes, false)) return;
    if (CreateWhole(path, bytes)) return;
    if (!Append(path, bytes, false)) Fail(SystemError::Step::Open, "open for appending", path, ENOENT);  // made meanwhile and gone again
}

std::vector<std::string_view> Words(std::string_view line) {
    auto parts = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && parts(line[at])) ++at;
        std::size_t from = at;
        while (at < line.size() && !parts(line[at])) ++at;
        if (at > from) words.push_back(line.substr(from, at - from));
    }
    return words;
}

}  // namespace platform
