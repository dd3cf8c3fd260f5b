// The run-time error handler: its messages, the line of "door.ERR" and the ending through CloseDoor.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/run_time_error.h"
#include "failure/handle_run_time_error.h"
#include "support/door_harness.h"

namespace {

using testing_support::CallResult;
using testing_support::DoorHarness;

CallResult Fail(DoorHarness& h, int number, int location = 9) {
    return h.call([&](core::Door& d) { failure::HandleRunTimeError(d, number, location); });
}

TEST(ErrorLog, LineIsLaidOutByteForByte) {
    EXPECT_EQ(failure::ErrorLogLine("Norvika Door", 53, 2, "03-14-1991", "21:07:45"),
              "Norvika Door ERROR 53 at line 2 on 03-14-1991 at 21:07:45\r\n");
}

TEST(ErrorLog, AppendedAfterExistingLinesWhichStayAsTheyAre) {
    DoorHarness h;
    h.startLocal();
    h.directory.write("door.ERR", "old line\r\n");
    h.clock.set(21, 7, 45);
    EXPECT_EQ(Fail(h, 70), core::CallEnding::RunTimeError);
    EXPECT_EQ(h.directory.read("door.ERR"), "old line\r\nNorvika Door ERROR 70 at line 9 on 03-14-1991 at 21:07:45\r\n");
}

// A tmpfs of 64 KiB mounted on a folder of the test's directory and made the current directory,
// for as long as the object lives.
class SmallDisk {
public:
    // The current directory changes only if the mount succeeded, so that a log opened by its bare
    // name lands on the small disk. Mounting usually needs privileges; when it fails, the reason
    // is kept for the skip message and the current directory stays as it was.
    explicit SmallDisk(const std::filesystem::path& folder)
        : folder_(folder), previous_(std::filesystem::current_path()) {
        std::filesystem::create_directory(folder_);
        mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k") == 0;
        if (!mounted_) failure_ = std::strerror(errno);
        else std::filesystem::current_path(folder_);
    }
    // Leaves the mount before detaching it, since the current directory would otherwise remain
    // inside it. MNT_DETACH takes the mount out of the tree even if something still holds it busy.
    ~SmallDisk() {
        if (!mounted_) return;
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& failure() const { return failure_; }
    // Writes one file until the disk has no room left.
    void fill() const {
        int file = ::open((folder_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(file, 0);
        const std::string block(4096, 'x');
        // A short write counts as progress, so the loop ends only when not a single byte fits. 64
        // KiB hold at most 16 of these blocks.
        while (::write(file, block.data(), block.size()) > 0) {
        }
        EXPECT_EQ(errno, ENOSPC);
        ::close(file);
    }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        // The listing has no set order, which does not matter while one name is expected.
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) names.push_back(entry.path().filename());
        return names;
    }

private:
    std::filesystem::path folder_;
    std::filesystem::path previous_;
    bool mounted_ = false;
    std::string failure_;
};

TEST(ErrorLog, AFullDiskLeavesNoEmptyLog) {
    DoorHarness h;
    h.startLocal();
    // Declared after the harness and so destroyed before it: the disk is unmounted before the
    // directory that contains it is cleared away.
    SmallDisk disk(h.directory.path() / "disk");
    if (!disk.mounted())
        GTEST_SKIP() << "a full disk needs a tmpfs of its own, and mounting one failed: " << disk.failure();
    disk.fill();
    EXPECT_EQ(Fail(h, 53), core::CallEnding::RunTimeError);
    // A log that was created but could not be filled would show up here as a second name.
    EXPECT_EQ(disk.files(), std::vector<std::string>{"filler"});
    EXPECT_NE(h.screenText().find("Closing Norvika Door"), std::string::npos);
}

struct KnownCase {
    int number;
    std::string message;
};

class KnownFailures : public ::testing::TestWithParam<KnownCase> {};

// The console text is compared up to the first run of four line ends, which cuts off the empty
// rows below the closing lines. The two sides differ in spacing: after the message the console has
// two blank rows, the caller one blank line.
TEST_P(KnownFailures, ShowTheirMessageOnBothSidesThenCloseTheDoor) {
    const KnownCase& c = GetParam();
    DoorHarness h;
    h.startRemote(false);
    EXPECT_EQ(Fail(h, c.number), core::CallEnding::RunTimeError);
    EXPECT_EQ(h.screenText().substr(0, h.screenText().find("\n\n\n\n")),
              c.message + "\n\n\nClosing Norvika Door\nNow Returning to BBS");
    EXPECT_EQ(h.callerBytes(), c.message + "\r\n\r\nClosing Norvika Door\r\nNow Returning to BBS\r\n");
}

INSTANTIATE_TEST_SUITE_P(Numbers, KnownFailures,
                         ::testing::Values(KnownCase{53, "File not found"}, KnownCase{64, "Bad file name specified"},
                                           KnownCase{70, "Permission denied"}));

// These numbers have no message of their own in the expected output; what appears instead is the
// text still pending in outputText. With "half" pending, the console shows it on two rows, while
// the caller gets it once, followed by a line end.
TEST(UnknownFailures, ShowThePendingTextTwiceOnTheConsoleAndOnceToTheCaller) {
    for (int number : {57, 62, 999}) {
        DoorHarness h;
        h.startRemote(false);
        h.door.output.outputText = "half";
        EXPECT_EQ(Fail(h, number), core::CallEnding::RunTimeError);
        EXPECT_EQ(h.screenText().substr(0, h.screenText().find("\n\n\n\n")),
                  "half\nhalf\nClosing Norvika Door\nNow Returning to BBS");
        EXPECT_EQ(h.callerBytes(), "half\r\nClosing Norvika Door\r\nNow Returning to BBS\r\n");
        EXPECT_NE(h.directory.read("door.ERR").find("ERROR " + std::to_string(number) + " at line 9"), std::string::npos);
    }
}

// The call's time has run out before the handler starts. Output that checked the time could end
// the call early, so both the RunTimeError ending and the log line are expected.
TEST(Handler, TimeUpDoesNotEndTheCallBeforeTheLogLine) {
    DoorHarness h;
    h.startRemote(false, "1");
    h.clock.advance(120);
    EXPECT_EQ(Fail(h, 53), core::CallEnding::RunTimeError);
    EXPECT_NE(h.directory.read("door.ERR").find("ERROR 53"), std::string::npos);
}

// Each write to the caller throws, even while the handler is already dealing with an error. The
// log line and the closing text on the console must still come, so a failing step may not take the
// later ones with it.
TEST(Handler, AFailingLineInsideTheHandlerIsSkipped) {
    struct BrokenLine : platform::CallerLine {
        void write(std::string_view) override { throw core::RunTimeError(57, "line broke"); }
        void flush() override {}
        int waiting() override { return 0; }
        std::uint8_t readOne() override { return 0; }
        // Reports a carrier so that the throwing write() is the line's only failure and the call
        // does not look like one the caller dropped.
        bool carrierDetected() override { return true; }
        void drain() override {}
        void close() override {}
    };
    DoorHarness h;
    h.startRemote(false);
    // Swapped in only after the start, whose own output to the caller thus does not meet the
    // broken line.
    h.door.callerChannel = std::make_unique<BrokenLine>();
    EXPECT_EQ(Fail(h, 57), core::CallEnding::RunTimeError);
    EXPECT_NE(h.directory.read("door.ERR").find("ERROR 57 at line 9"), std::string::npos);
    EXPECT_NE(h.screenText().find("Now Returning to BBS"), std::string::npos);
}

TEST(Handler, AHotKeyPressedMeanwhileWaitsTillTheLogLineIsWritten) {
    DoorHarness h;
    h.startLocal();
    // The key is already waiting when the handler begins. Were it acted on during the handler's
    // output, the call could end another way or show a "requested" notice, and the last
    // expectation rules that notice out.
    h.console.press(platform::SpecialKey::Function(10));
    EXPECT_EQ(Fail(h, 53), core::CallEnding::RunTimeError);
    EXPECT_NE(h.directory.read("door.ERR").find("ERROR 53"), std::string::npos);
    EXPECT_NE(h.screenText().find("File not found"), std::string::npos);
    EXPECT_EQ(h.screenText().find("requested"), std::string::npos);
}

TEST(Handler, AnUnwritableLogStillClosesTheDoor) {
    DoorHarness h;
    h.startLocal();
    // A directory of the log's name makes opening it for writing fail for every user, root
    // included, which taking away permissions would not.
    std::filesystem::create_directory(h.directory.path() / "door.ERR");
    EXPECT_EQ(Fail(h, 53), core::CallEnding::RunTimeError);
    EXPECT_NE(h.screenText().find("Closing Norvika Door"), std::string::npos);
}

}  // namespace

namespace {

// The sysop learns from the system log what failed and why; door.ERR keeps its one line, and the
// caller sees neither the path nor the system's words.
TEST(SystemLog, GetsWhatFailedOnWhichPathAndWhyWhileDoorErrKeepsItsLine) {
    // Goes through run() rather than Fail(), so that the error arises from a real failed open. The
    // fourth line of door.cfg names a file in a folder that does not exist, which gives error 53
    // with the path and the system's reason attached. Only the system log may contain "nowhere";
    // the console and the caller's bytes are searched for it.
    DoorHarness h;
    h.clock.set(21, 7, 45);
    h.directory.write("door.cfg", "Home\r\n\r\n\r\nnowhere/DOOR.SYS\r\nGAP\r\np\r\na\r\nNONE\r\n");
    EXPECT_EQ(h.run("door.cfg"), core::CallEnding::RunTimeError);
    EXPECT_EQ(h.directory.read("door.ERR"), "Norvika Door ERROR 53 at line 2 on 03-14-1991 at 21:07:45\r\n");
    ASSERT_EQ(h.log.lines.size(), 1u);
    EXPECT_EQ(h.log.lines[0], "ERROR 53 at line 2 (File not found): open nowhere/DOOR.SYS: No such file or directory");
    EXPECT_EQ(h.screenText().find("nowhere"), std::string::npos);
    EXPECT_EQ(h.callerBytes().find("nowhere"), std::string::npos);
}

}  // namespace
