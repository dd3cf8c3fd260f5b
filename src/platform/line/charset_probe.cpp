#include "platform/line/charset_probe.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

namespace platform {
namespace {

// From the start of the row: the single line of box drawing (U+2500) in UTF-8, then the question.
constexpr char kProbe[] = "\r\xe2\x94\x80\x1b[6n";
// What the probe may have shown, on any terminal: the box character as three code page 437
// characters, and the question itself on a terminal that does not know it.
constexpr char kErase[] = "\r       \r";
constexpr int kLongestLookMs = 100;
constexpr std::size_t kLongestAnswer = 16;  // ESC [ row ; column R

// Finds the cursor position report (ESC [ row ; column R) among what the caller sends; every
// other byte is the caller's typing and is kept, an escape sequence of a key included.
class AnswerReader {
public:
    // The answer's column once the byte completes it.
    std::optional<int> take(char byte, std::string& typed) {
        if (pending_.empty()) {
            if (byte == '\x1b') pending_ = byte;
            else typed += byte;
            return std::nullopt;
        }
        pending_ += byte;
        switch (check()) {
        case Progress::Complete: {
            std::size_t semicolon = pending_.find(';');
            int column = std::stoi(pending_.substr(semicolon + 1, pending_.size() - semicolon - 2));
            pending_.clear();
            return column;
        }
        case Progress::SoFar: return std::nullopt;
        case Progress::Not:
            // An escape that breaks the sequence may start the answer itself.
            if (byte == '\x1b') {
                typed.append(pending_, 0, pending_.size() - 1);
                pending_ = byte;
            } else {
                typed += pending_;
                pending_.clear();
            }
            return std::nullopt;
        }
        return std::nullopt;
    }
    // What was held back as a possible start of the answer, which never came.
    void giveUp(std::string& typed) {
        typed += pending_;
        pending_.clear();
    }

private:
    enum class Progress { Not, SoFar, Complete };

    Progress check() const {
        if (pending_.size() > kLongestAnswer) return Progress::Not;
        if (pending_.size() >= 2 && pending_[1] != '[') return Progress::Not;
        bool semicolon = false;
        std::size_t digits = 0;
        for (std::size_t i = 2; i < pending_.size(); ++i) {
            auto c = static_cast<unsigned char>(pending_[i]);
            if (std::isdigit(c)) {
                ++digits;
            } else if (c == ';' && !semicolon && digits > 0) {
                semicolon = true;
                digits = 0;
            } else if (c == 'R' && semicolon && digits > 0 && i + 1 == pending_.size()) {
                return Progress::Complete;
            } else {
                return Progress::Not;
            }
        }
        return Progress::SoFar;
    }

    std::string pending_;
};

}  // namespace

CharsetAnswer AskCallersCharset(CallerLine& line, Waiter& waiter, const SteadyNow& now, int patienceMs) {
    auto deadline = now() + std::chrono::milliseconds(patienceMs);
    line.write(std::string_view(kProbe, sizeof kProbe - 1));
    line.flush();
    CharsetAnswer answer;
    AnswerReader reader;
    std::optional<int> column;
    while (!column) {
        // What has come, a look at a time, so that a caller who sends much holds nobody up.
        for (int count = line.waiting(); count > 0 && !column; --count) column = reader.take(static_cast<char>(line.readOne()), answer.typed);
        if (column) break;
        if (waiter.terminationRequested()) throw WaitInterrupted{};
        if (!line.carrierDetected()) break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now()).count();
        if (left <= 0) break;
        std::array<int, 1> descriptors{line.waitDescriptor()};
        int timeout = static_cast<int>(std::min<long long>(left, kLongestLookMs));
        Sightings seen = waiter.wait(descriptors, line.carrierPollMs() >= 0 ? std::min(timeout, line.carrierPollMs()) : timeout);
        if (seen.known) line.noteWait(seen.of(0));
    }
    reader.giveUp(answer.typed);
    answer.utf8 = column == 2;
    line.write(std::string_view(kErase, sizeof kErase - 1));
    line.flush();
    return answer;
}

}  // namespace platform
