// Text files that are pipes: read as their writer writes them, as an empty file when nobody writes
// to them, and given up with error 57 when the data does not come in the time a file may take.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/system/system_error.h"
#include "platform/system/text_file.h"
#include "core/run_time_error.h"
#include "support/door_harness.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The time a file may take, where the file runs into it, and where it must not: far above what
// reading a pipe whose writer goes takes on an idle machine, so that a loaded one never runs into it.
constexpr std::chrono::milliseconds kShortRead{300};
constexpr std::chrono::milliseconds kLongRead{30000};
// How soon a read that never waits for the whole deadline ends, told apart from kLongRead.
constexpr std::chrono::milliseconds kPromptly{10000};

// How the far side of the pipe behaves once the reader is there.
enum class Writer { None, InPiecesThenCloses, HoldsItOpenSilently };

struct PipeCase {
    const char* name;
    Writer writer;
    std::vector<std::string> lines;  // what is read, when it is read
    int failure;                     // else the failure number
    std::chrono::milliseconds deadline;  // the time the whole file may take
    std::chrono::milliseconds soonest;
    std::chrono::milliseconds latest;
};

TEST(TextFile, APipeIsReadAsItsWriterWritesItWithinTheTimeAFileMayTake) {
    const PipeCase cases[] = {
        {"no writer", Writer::None, {}, 0, kLongRead, 0ms, kPromptly},  // at once: never the whole deadline
        {"a writer in pieces", Writer::InPiecesThenCloses, {"COM1:", "2400", "8"}, 0, kLongRead, 100ms, kPromptly},
        {"a silent writer", Writer::HoldsItOpenSilently, {}, core::kDeviceIoError, kShortRead, kShortRead, kPromptly},
    };
    for (const PipeCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TemporaryDirectory directory;
        std::string path = (directory.path() / "drop.fifo").string();
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        // O_RDWR opens a pipe's writing end without waiting for its reader.
        int writer = c.writer == Writer::None ? -1 : ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        std::thread writing;
        if (c.writer == Writer::InPiecesThenCloses) {
            ASSERT_EQ(::write(writer, "COM1:\r\n24", 9), 9);
            writing = std::thread([writer] {
                std::this_thread::sleep_for(100ms);
                if (::write(writer, "00\r\n8\r\n", 7) != 7) std::abort();
                ::close(writer);
            });
        }

        auto start = Clock::now();
        std::vector<std::string> lines;
        int failure = 0;
        std::string message;
        try {
            lines = platform::ReadTextLines(path, 52, 65536, c.deadline);
        } catch (const platform::SystemError& error) {
            failure = core::FailureNumberFor(error);
            message = error.what();
        }
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        if (writing.joinable()) writing.join();
        if (c.writer == Writer::HoldsItOpenSilently) ::close(writer);

        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(failure, c.failure) << message;
        if (failure != 0) {
            EXPECT_NE(message.find(path), std::string::npos) << message;
        }
        EXPECT_GE(took, c.soonest);
        EXPECT_LT(took, c.latest);
    }
}

}  // namespace
