// The directory where calls listen for consoles: which one, who may use it, and the names and
// leftovers in it.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/system/system_error.h"
#include "platform/attach/run_directory.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

// Sets or unsets variables for the life of the object.
class ScopedVariable {
public:
    // An empty optional means the variable is to be unset, which is not the same as set to an
    // empty string. The old value is copied at once, because setenv may invalidate the pointer
    // that getenv gave.
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    // A variable that was not set before is removed again and not left empty.
    ~ScopedVariable() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object. A string literal does.
    const char* name_;
    std::optional<std::string> old_;
};

class RunDirectoryTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a string that can
        // be changed.
        std::string pattern = (fs::temp_directory_path() / "norvika-run-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch = pattern;
    }
    void TearDown() override { fs::remove_all(scratch); }

    // Gives the error number of the refusal, or 0 when the directory was accepted. Exceptions of
    // another type pass through and fail the test.
    int refusal(const std::string& path) {
        try {
            MakePrivateRunDirectory(path);
        } catch (const SystemError& error) {
            return error.error;
        }
        return 0;
    }

    // A socket file left as a door leaves it when it is killed: bound, never removed.
    void leaveSocket(const std::string& path) {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
        // Closing the descriptor does not remove the file that bind made; only an unlink does.
        close(fd);
    }

    fs::path scratch;
};

// NORVIKA_RUN_DIR is used exactly as given, while XDG_RUNTIME_DIR gets a directory of its own
// added below it. An empty value counts as unset, and a relative runtime directory is passed over
// for the one in /tmp, whose name carries the effective user id.
TEST_F(RunDirectoryTest, IsTheFirstOfTheVariablesThatIsSet) {
    std::string tmp = "/tmp/norvika-door-" + std::to_string(geteuid());
    struct Case {
        std::optional<std::string> chosen, runtime;
        std::string expected;
    } cases[] = {
        {"/srv/run", "/run/user/7", "/srv/run"},
        {std::nullopt, "/run/user/7", "/run/user/7/norvika-door"},
        {"", "/run/user/7", "/run/user/7/norvika-door"},
        {std::nullopt, "relative/dir", tmp},
        {std::nullopt, std::nullopt, tmp},
    };
    for (const Case& c : cases) {
        // Both variables are put back at the end of each turn, so no case sees the values of the
        // one before.
        ScopedVariable chosen("NORVIKA_RUN_DIR", c.chosen);
        ScopedVariable runtime("XDG_RUNTIME_DIR", c.runtime);
        EXPECT_EQ(RunDirectoryPath(), c.expected) << c.chosen.value_or("(unset)") << " " << c.runtime.value_or("(unset)");
    }
}

TEST_F(RunDirectoryTest, AMissingOneIsMadePrivate) {
    std::string path = (scratch / "run").string();
    MakePrivateRunDirectory(path);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask leaves only the permission bits, without the file type that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, geteuid());
    // Made already, it is taken as it is.
    EXPECT_EQ(refusal(path), 0);
    EXPECT_NO_THROW(CheckRunDirectory(path));
}

TEST_F(RunDirectoryTest, OneThatOthersMayEnterIsRefused) {
    // Each mode gives the group or others at least one bit, down to 0701, where others may only
    // pass through.
    for (mode_t mode : {0750, 0705, 0711, 0701, 0770, 0777}) {
        std::string path = (scratch / ("mode" + std::to_string(mode))).string();
        ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        // chmod sets the mode exactly; a mode given to mkdir would first lose the bits of the
        // umask.
        chmod(path.c_str(), mode);
        EXPECT_EQ(refusal(path), EPERM) << std::oct << mode;
        EXPECT_THROW(CheckRunDirectory(path), SystemError) << std::oct << mode;
    }
}

TEST_F(RunDirectoryTest, ALinkOrAFileIsRefused) {
    std::string real = (scratch / "real").string();
    ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
    std::string link = (scratch / "link").string();
    // The link's target is private and the user's own, so it would pass by itself. The refusal is
    // for the link.
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    EXPECT_EQ(refusal(link), ENOTDIR);
    std::string file = (scratch / "file").string();
    fclose(fopen(file.c_str(), "w"));
    EXPECT_EQ(refusal(file), ENOTDIR);
}

// Root among them: whoever owns the directory decides who listens in it.
TEST_F(RunDirectoryTest, AnotherUsersIsRefusedToTheDoorAndToTheClient) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a directory away";
    std::string path = (scratch / "theirs").string();
    // The mode is private, so the owner is the only thing left to refuse. Root could enter the
    // directory all the same, which is why the check cannot rely on access being denied.
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    EXPECT_EQ(refusal(path), EPERM);
    try {
        CheckRunDirectory(path);
        FAIL() << "root's client trusted another user's run directory";
    } catch (const SystemError& error) {
        EXPECT_EQ(error.error, EPERM);
    }
}

TEST_F(RunDirectoryTest, MissingForAClientIsNoSuchFile) {
    try {
        // The client's check does not make the directory, unlike the door's call. FAIL on the next
        // line is needed because a check that returned quietly would otherwise pass the test.
        CheckRunDirectory((scratch / "none").string());
        FAIL() << "no refusal";
    } catch (const SystemError& error) {
        EXPECT_EQ(error.error, ENOENT);
    }
}

TEST(CallSocketName, IsReadOnlyAsTheDoorWritesIt) {
    EXPECT_EQ(CallSocketFileName({3, 1234}), "node3-1234");
    auto name = ParseCallSocketFileName("node3-1234");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->node, 3);
    EXPECT_EQ(name->pid, 1234);
    // A name must match what would be written for its numbers: node03-1234 gives 3 and 1234 but
    // would be written node3-1234, so it is refused. Process 0 is refused too, and so is anything
    // before or after the name.
    for (const char* other : {"node03-1234", "node3-1234x", "node3-", "node-3-1234", "node3-0", "Node3-1234",
                              ".node3-1234", "node3-1234.sock", "x"})
        EXPECT_FALSE(ParseCallSocketFileName(other)) << other;
}

TEST_F(RunDirectoryTest, SocketsOfDoorsThatEndedAreRemovedAndNothingElse) {
    // A child that has ended supplies a process number that no longer runs. It must be waited for,
    // since an ended child keeps its number until then. _exit keeps it from running the test
    // program's own exit handlers.
    pid_t ended = fork();
    if (ended == 0) _exit(0);
    waitpid(ended, nullptr, 0);
    std::string mine = (scratch / CallSocketFileName({1, getpid()})).string();
    std::string killed = (scratch / CallSocketFileName({2, ended})).string();
    std::string killedWhileStarting = (scratch / ("." + CallSocketFileName({3, ended}))).string();
    std::string notASocket = (scratch / CallSocketFileName({4, ended})).string();
    leaveSocket(mine);
    leaveSocket(killed);
    leaveSocket(killedWhileStarting);
    fclose(fopen(notASocket.c_str(), "w"));

    // The two are mine and killed. The name with a leading dot is not a call's name, and the plain
    // file has a fitting name but is no socket.
    EXPECT_EQ(CallSocketsIn(scratch.string()).size(), 2u);
    RemoveSocketsOfEndedDoors(scratch.string());
    EXPECT_TRUE(fs::exists(mine));
    EXPECT_FALSE(fs::exists(killed));
    // The listing passes over the dotted name, yet the clearing removes it, so the two do not go
    // by the same set of files.
    EXPECT_FALSE(fs::exists(killedWhileStarting));
    EXPECT_TRUE(fs::exists(notASocket));
}

}  // namespace
