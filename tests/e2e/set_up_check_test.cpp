// norvika-door --test CONFIG: a host's set-up checked as a call reads it, one verdict a check, and
// nothing opened or written.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "e2e/call_files.h"
#include "e2e/caller_line.h"
#include "e2e/door_tool.h"
#include "e2e/temporary_directory.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Appending 166 spaces before cutting to 166 gives exactly that length for a name of any size:
// "Ember BBS" becomes 9 characters and 157 spaces, and a longer name loses its tail. Records are
// joined without a separator, so the length must stay fixed; one such record is what the report
// counts as "1 entry".
std::string Record(const std::string& name) { return (name + std::string(166, ' ')).substr(0, 166); }

// A node's set-up as a sysop leaves it: the host's folder with the configuration and the drop
// file, the door's folder with its directory, the door script's environment.
struct NodeSetUp {
    // Both folders are borrowed from the running test, which must outlive this struct. A case may
    // still create files in them through the const references.
    const TemporaryDirectory& host;
    const TemporaryDirectory& doorFolder;
    // Only the path handed to the tool. The test writes the text to door.cfg whatever this says,
    // so adding ".old" here makes the tool look for a file that does not exist.
    std::string configurationPath;
    // Held as text until the case has made its change, then written to disk. A case therefore
    // edits this string and not the file, which would be overwritten.
    std::string configuration;
    std::optional<std::string> dropFile;  // nothing: the host has not written it
    // A variable may be given without a value, as NORVIKA_CALLER_CHARSET is by default; the report
    // then calls it unset.
    Environment environment;
};

struct SetUpCase {
    const char* name;
    // Runs once the sound set-up is filled in and before door.cfg and DOOR.SYS are written. What
    // it creates directly in the folders is there before the test records their contents, so it
    // does not count as the tool's writing.
    std::function<void(NodeSetUp&)> change;
    // Also decides how many FAIL lines the report may hold: none for 0, exactly one otherwise.
    int status;
    std::string verdict;  // a line of the report, or its start; {host} is the host's folder
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
// instead of the bytes of the struct.
void PrintTo(const SetUpCase& c, std::ostream* out) { *out << c.name; }

// Replaces each {host}, six characters long, so with /tmp/a the text "{host}/door.cfg" becomes
// "/tmp/a/door.cfg". The search restarts at the beginning after each replacement, so the host path
// must not contain {host} itself or the loop would not end.
std::string WithHost(std::string text, const std::string& host) {
    for (std::size_t at; (at = text.find("{host}")) != std::string::npos;) text.replace(at, 6, host);
    return text;
}

// Returns a change for the table instead of making it at once: the table is built before a test
// has its temporary folder, so {host} can be filled in only when the change runs. The number and
// the text are captured by value because the arguments are gone by then.
auto ConfigurationLine(int number, std::string line) {
    return [number, line](NodeSetUp& setUp) {
        setUp.configuration = WithLine(setUp.configuration, number, WithHost(line, setUp.host.path().string()));
    };
}

// A settings line after the eight.
auto SettingsLine(std::string line) {
    return [line](NodeSetUp& setUp) { setUp.configuration += WithHost(line, setUp.host.path().string()) + "\r\n"; };
}

auto CallersDevice(std::string device) {
    // Replaces the pty's path that the test put there, so the caller's line of the test is no
    // longer the one named for COM1.
    return [device](NodeSetUp& setUp) { setUp.environment["NORVIKA_COM1"] = WithHost(device, setUp.host.path().string()); };
}

// Switches the set-up to a DOOR32 drop file and keeps only its first lines, so that a smaller
// count gives a file that is cut short at a line end.
auto Door32(Door32Call call, int lines = 11) {
    return [call, lines](NodeSetUp& setUp) {
        setUp.configuration = WithLine(setUp.configuration, 5, "DOOR32");
        std::string file = Door32SysFile(call);
        std::size_t end = 0;
        // Each pass moves end just past the next newline: with 5 lines it stops after the fifth,
        // and the substring keeps five whole lines. The file must hold at least that many
        // newlines, because a failed find gives npos, and npos + 1 wraps round to 0.
        for (int line = 0; line < lines; ++line) end = file.find('\n', end) + 1;
        setUp.dropFile = file.substr(0, end);
    };
}

// Each row is a change to a set-up that otherwise passes, so one FAIL at most can be expected from
// it. The names become parts of test names and must be unique, with letters, digits and
// underscores only. A verdict may span several lines, since it is searched for in the whole
// report, and the spaces after ok, note and FAIL are part of the match.
const SetUpCase kSetUps[] = {
    {"ASoundSetUp", [](NodeSetUp&) {}, 0, "A call with this set-up would start.\n"},
    {"ADropFileNotWrittenYet", [](NodeSetUp& setUp) { setUp.dropFile.reset(); }, 0,
     "note  drop file {host}/DOOR.SYS: not written yet: checked the rest\n"
     "ok    caller's line COM1 (NORVIKA_COM1="},
    {"AnEmptyDropFileLine", ConfigurationLine(4, ""), 1,
     "FAIL  drop file: line 4 of {host}/door.cfg is empty: it names no drop file (a call ends with ERROR 64)\n"
     "      fix: give line 4 the full path of the DOOR.SYS the host writes for the call"},
    {"ANineLineFile", SettingsLine("CAPACITY=50"), 0,
     "ok    configuration file {host}/door.cfg: 9 lines, read as a call reads them\n"
     "ok    CAPACITY=50: the directory holds up to 50 entries\n"},
    {"ACapacityThatIsNoNumber", SettingsLine("CAPACITY=abc"), 1,
     "FAIL  CAPACITY=abc: the configuration file's CAPACITY= is \"abc\": the directory's capacity is a whole number "
     "from 1 to 999 (a call ends with ERROR 39)\n"
     "      fix: write CAPACITY= with a whole number from 1 to 999, or leave the line out for 9 entries\n"},
    {"AWebPageFolderThatIsNotThere", SettingsLine("HTML=www/boards.html"), 1,
     "FAIL  web page HTML=www/boards.html: the folder www is not there: No such file or directory "
     "(a call ends with ERROR 76)\n      fix: make the folder"},
    {"AWebPageItsFolderHolds", SettingsLine("HTML={host}/boards.html"), 0,
     "ok    web page HTML={host}/boards.html: its folder is there and writable\n"},
    {"ADialingDirectoryFolderThatIsNotThere", SettingsLine("SYNCTERM=www/boards.lst"), 1,
     "FAIL  dialing directory SYNCTERM=www/boards.lst: the folder www is not there: No such file or directory "
     "(a call ends with ERROR 76)\n      fix: make the folder, writable by the host's user (mkdir -p www), or name "
     "another on the SYNCTERM= line\n"},
    {"ADialingDirectoryItsFolderHolds", SettingsLine("SYNCTERM={host}/boards.lst"), 0,
     "ok    dialing directory SYNCTERM={host}/boards.lst: its folder is there and writable\n"},
    {"ACallersDeviceThatIsNotThere", CallersDevice("/dev/nonexistent"), 1,
     "FAIL  caller's line COM1 (NORVIKA_COM1=/dev/nonexistent): not there: No such file or directory "
     "(a call ends with ERROR 53)\n      fix: set NORVIKA_COM1 in the host's door script"},
    {"ACallersDeviceThatIsNoTerminal", CallersDevice("/dev/null"), 1,
     "FAIL  caller's line COM1 (NORVIKA_COM1=/dev/null): a device, but no terminal: no caller is on it\n"},
    {"ACallersDeviceThatIsAFile", CallersDevice("{host}/door.cfg"), 1,
     "FAIL  caller's line COM1 (NORVIKA_COM1={host}/door.cfg): not a terminal device"},
    {"ACallersDeviceNamedBeforeTheDropFileIsWritten",
     [](NodeSetUp& setUp) {
         // With no drop file there is no port named for the call, yet the COM2 device is expected
         // to be checked because its variable is set. COM1 keeps its good pty, so the only FAIL is
         // the one for COM2.
         setUp.dropFile.reset();
         setUp.environment["NORVIKA_COM2"] = "/dev/nonexistent";
     },
     1, "FAIL  caller's line COM2 (NORVIKA_COM2=/dev/nonexistent): not there"},
    {"StandardStreamsForTheCallersLine", CallersDevice("stdio"), 0,
     "ok    line settings: COM1:2400,N,8,1,CS,DS,CD on COM1, the door's standard input and output\nok    NORVIKA.DAT"},
    {"AMissingConfigurationFile", [](NodeSetUp& setUp) { setUp.configurationPath += ".old"; }, 1,
     "FAIL  configuration file {host}/door.cfg.old: open {host}/door.cfg.old: No such file or directory "
     "(a call ends with ERROR 53)\n      fix: "},
    {"AShortConfigurationFile", [](NodeSetUp& setUp) { setUp.configuration = "Ember BBS\r\n\r\n\r\n"; }, 1,
     "FAIL  configuration file {host}/door.cfg: configuration file is short: {host}/door.cfg (a call ends with ERROR 62)"},
    {"AShortDropFile", Door32({}, 5), 1,
     "FAIL  drop file {host}/DOOR.SYS: DOOR32.SYS is short: {host}/DOOR.SYS (a call ends with ERROR 62)"},
    {"ADropFileThatIsAFolder", ConfigurationLine(4, "{host}"), 1,
     "FAIL  drop file {host}: read {host}: Is a directory (a call ends with ERROR 75)"},
    {"ADropFileFieldTheDoorDoesNotKnow", Door32({.commType = "7"}), 1,
     "FAIL  DOOR32.SYS fields: DOOR32.SYS comm type is not 0, 1 or 2 (a call ends with ERROR 39)"},
    {"LineSettingsTheDriverCannotOpen", ConfigurationLine(8, "fast"), 1,
     "FAIL  line settings: bad port settings (speed): COM1:fast,N,8,1,CS,DS,CD (a call ends with ERROR 52)"},
    {"ADirectoryFileThatIsAFolder", [](NodeSetUp& setUp) {
         // The file has to go first: create_directory reports an error when a regular file already
         // has that name.
         fs::remove(setUp.doorFolder / "NORVIKA.DAT");
         fs::create_directory(setUp.doorFolder / "NORVIKA.DAT");
     }, 1,
     "FAIL  NORVIKA.DAT: "},
    {"ABulletinFolderThatIsNotThere", ConfigurationLine(6, "news/BULLETIN.TXT"), 1,
     "FAIL  plain bulletin news/BULLETIN.TXT: the folder news is not there: No such file or directory "
     "(a call ends with ERROR 76)"},
    {"AReadOnlyBulletin",
     [](NodeSetUp& setUp) {
         // The file must exist for its own mode to matter; the default set-up has no bulletin, and
         // there the check looks at the folder instead.
         setUp.doorFolder.write("BULLETIN.ANS", "");
         fs::permissions(setUp.doorFolder / "BULLETIN.ANS", fs::perms::owner_read);
     },
     1, "FAIL  ANSI bulletin BULLETIN.ANS: BULLETIN.ANS is read-only (a call ends with ERROR 70)"},
    {"ABulletinThroughALinkInAFolderOthersMayWrite",
     [](NodeSetUp& setUp) {
         // The link's target is a real folder, so the path resolves and the refusal can come only
         // from where the link lies, not from a missing folder.
         fs::create_directory(setUp.doorFolder / "news");
         fs::create_directory(setUp.doorFolder / "pub");
         // Mode 1777, as /tmp usually has. It is set in a separate step because the mode of a
         // newly created folder is narrowed by the umask, while fs::permissions sets exactly these
         // bits.
         fs::permissions(setUp.doorFolder / "pub", fs::perms::all | fs::perms::sticky_bit);
         // A relative target is resolved from the folder that holds the link, so "../news" seen
         // from pub is the news folder made above.
         fs::create_directory_symlink("../news", setUp.doorFolder / "pub/site");
         setUp.configuration = WithLine(setUp.configuration, 6, "pub/site/BULLETIN.TXT");
     },
     1,
     "FAIL  plain bulletin pub/site/BULLETIN.TXT: pub/site is a symbolic link in pub, a folder other users may "
     "write; it is not followed (a call ends with ERROR 70)\n      fix: name a file, not a disk, by a path whose links"},
    {"ABulletinOverTheDirectoryFile", ConfigurationLine(6, "NORVIKA.DAT"), 1,
     "FAIL  plain bulletin NORVIKA.DAT: NORVIKA.DAT is the directory file NORVIKA.DAT (a call ends with ERROR 55)"},
    {"ABulletinOverTheDropFile", ConfigurationLine(7, "{host}/DOOR.SYS"), 1,
     "FAIL  ANSI bulletin {host}/DOOR.SYS: {host}/DOOR.SYS is the drop file {host}/DOOR.SYS (a call ends with ERROR 55)"},
    {"ARunDirectoryOthersMayEnter",
     [](NodeSetUp& setUp) {
         // This is the path NORVIKA_RUN_DIR already names. By default nothing is there, which
         // passes, so the folder must be made for its mode to be judged.
         fs::create_directory(setUp.host / "run");
         // Mode 0711: everything for the owner (0700), and entry without reading for the group
         // (0010) and for others (0001).
         fs::permissions(setUp.host / "run", fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
     },
     1, "FAIL  run directory {host}/run: "},
    {"ACharacterSetTheDoorDoesNotKnow",
     [](NodeSetUp& setUp) { setUp.environment["NORVIKA_CALLER_CHARSET"] = "klingon"; }, 1,
     "FAIL  NORVIKA_CALLER_CHARSET: klingon is no character set the door knows (a call ends with ERROR 52)"},
    {"TheCallersCharacterSetUtf8", [](NodeSetUp& setUp) { setUp.environment["NORVIKA_CALLER_CHARSET"] = "utf-8"; }, 0,
     "ok    NORVIKA_CALLER_CHARSET: utf-8"},
    {"TheCallersCharacterSetUtf8Input",
     [](NodeSetUp& setUp) { setUp.environment["NORVIKA_CALLER_CHARSET"] = "utf-8-input"; }, 0,
     "ok    NORVIKA_CALLER_CHARSET: utf-8-input: code page 437 goes out as it is, and what the caller types is read "
     "as UTF-8\n"},
};

// Every file below the folder with its bytes, and the folders.
std::map<std::string, std::string> Contents(const fs::path& folder) {
    // Keyed by path relative to the folder, so two of these maps compare equal only if no file was
    // added, removed or altered between them. Modes and times are not recorded.
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string name = fs::relative(entry.path(), folder).string();
        // Only regular files are read. Anything else gets a fixed marker, so that a new folder
        // shows up as a new key.
        contents[name] = entry.is_regular_file() ? ReadWholeFile(entry.path()) : "(not a file)";
    }
    return contents;
}

// GoogleTest builds a new fixture for each case, so the pty and both folders start fresh and a
// change made by one case cannot reach the next.
class SetUpCheck : public testing::TestWithParam<SetUpCase> {
protected:
    CallerLine line;
    TemporaryDirectory host;
    TemporaryDirectory doorFolder;
};

// The order matters: build the sound set-up, apply the case's change, write the files, record the
// state, and only then run the tool. The rest compares the report with the case and the state
// afterwards with the record.
TEST_P(SetUpCheck, GivesTheCheckItsVerdictOpeningAndWritingNothing) {
    doorFolder.write("NORVIKA.DAT", Record("Ember BBS") + Record("Harbour Lights"));
    // These defaults must pass every check, because the test allows no FAIL beyond the one a case
    // causes.
    NodeSetUp setUp{host,
                doorFolder,
                (host / "door.cfg").string(),
                ConfigurationFile("Ember BBS", (host / "DOOR.SYS").string()),
                DoorSysFile({}),
                {{"NORVIKA_COM1", line.devicePath()},
                 {"NORVIKA_RUN_DIR", (host / "run").string()},
                 {"NORVIKA_CALLER_CHARSET", std::nullopt}}};
    GetParam().change(setUp);
    host.write("door.cfg", setUp.configuration);
    // Without a value no DOOR.SYS is created, which is how a host that has not yet written it
    // looks to the tool.
    if (setUp.dropFile) host.write("DOOR.SYS", *setUp.dropFile);
    // Taken after the last write of the test's own, so a difference later can come only from the
    // run.
    auto hostBefore = Contents(host.path());
    auto doorBefore = Contents(doorFolder.path());
    termios modesBefore = line.modes();

    ToolOptions options;
    options.environment = setUp.environment;
    // The door's folder is passed along because relative names in the cases, such as
    // news/BULLETIN.TXT, are meant to be found below it.
    ToolRun run = RunTool({"--test", setUp.configurationPath}, doorFolder.path(), options);

    EXPECT_EQ(run.status, GetParam().status) << run.output << run.errors;
    std::string verdict = WithHost(GetParam().verdict, host.path().string());
    EXPECT_NE(run.output.find(verdict), std::string::npos) << "wanted: " << verdict << "\ngot:\n" << run.output;
    // One verdict a check: a broken set-up fails its own check and no other.
    std::size_t failures = 0;
    // The step of one past each match keeps find from returning the same FAIL again; npos ends the
    // loop.
    for (std::size_t at = 0; (at = run.output.find("FAIL  ", at)) != std::string::npos; ++at) ++failures;
    EXPECT_EQ(failures, GetParam().status == 0 ? 0u : 1u) << run.output;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(Contents(host.path()), hostBefore);
    EXPECT_EQ(Contents(doorFolder.path()), doorBefore);
    // The pty is named as the caller's line, so a byte sent to the caller during the check would
    // be seen here.
    EXPECT_EQ(line.received(), "");
    termios modesAfter = line.modes();
    // A line made ready for a call would lose echo and line editing in c_lflag and carriage return
    // translation in c_iflag, so these two flag words show whether the check touched the modes.
    EXPECT_EQ(modesAfter.c_lflag, modesBefore.c_lflag);
    EXPECT_EQ(modesAfter.c_iflag, modesBefore.c_iflag);
}

// The generator puts the case's name in place of an index, so a test is listed under
// SetUps/SetUpCheck with an ending such as /ASoundSetUp.
INSTANTIATE_TEST_SUITE_P(SetUps, SetUpCheck, testing::ValuesIn(kSetUps),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain TEST, which shares only the name with the fixture above and so makes its own line and
// folders. The run directory is deliberately left uncreated, as the expected report says.
TEST(SetUpCheck, ASoundSetUpPassesEveryCheck) {
    CallerLine line;
    TemporaryDirectory host;
    TemporaryDirectory doorFolder;
    doorFolder.write("NORVIKA.DAT", Record("Ember BBS"));
    host.write("DOOR.SYS", DoorSysFile({}));
    host.write("door.cfg", ConfigurationFile("Ember BBS", (host / "DOOR.SYS").string()));
    ToolOptions options;
    options.environment = {{"NORVIKA_COM1", line.devicePath()}, {"NORVIKA_RUN_DIR", (host / "run").string()},
                           {"NORVIKA_CALLER_CHARSET", std::nullopt}};
    ToolRun run = RunTool({"--test", (host / "door.cfg").string()}, doorFolder.path(), options);
    EXPECT_EQ(run.status, 0);
    const std::string h = host.path().string();
    const std::string door = doorFolder.path().string();
    // Compares the whole report, not a part of it, so the order of the checks and their exact
    // wording are fixed here. A new check or a changed text needs a change in this list too.
    EXPECT_EQ(run.output,
              "ok    configuration file " + h + "/door.cfg: 8 lines, read as a call reads them\n"
              "ok    drop file " + h + "/DOOR.SYS: readable and whole\n"
              "ok    DOOR.SYS fields: a remote call\n"
              "ok    line settings: COM1:2400,N,8,1,CS,DS,CD on COM1, the device " + line.devicePath() + "\n"
              "ok    caller's line COM1 (NORVIKA_COM1=" + line.devicePath() +
                  "): a terminal device this user may open for reading and writing\n"
              "ok    NORVIKA.DAT: readable and writable, 1 entry\n"
              "ok    plain bulletin BULLETIN.TXT: its folder is there and writable\n"
              "ok    ANSI bulletin BULLETIN.ANS: its folder is there and writable\n"
              "ok    run directory " + h + "/run: not there yet; a call makes it\n"
              "ok    NORVIKA_CALLER_CHARSET: unset: the caller gets code page 437\n"
              "A call with this set-up would start.\n");
}

// A set-up with several faults: each has its verdict and its own fix, whatever came before it.
TEST(SetUpCheck, NamesEveryFaultWithItsOwnFix) {
    CallerLine line;
    TemporaryDirectory host;
    TemporaryDirectory doorFolder;
    doorFolder.write("NORVIKA.DAT", Record("Ember BBS"));
    // The drop file names COM3 while the environment given below has a device only for COM1; the
    // line settings check is the one expected to fail.
    host.write("DOOR.SYS", DoorSysFile({.port = "COM3:"}));
    std::string configuration = ConfigurationFile("Ember BBS", (host / "DOOR.SYS").string());
    // Three more faults: a plain bulletin in a folder that does not exist, an ANSI bulletin over
    // the directory file, and a capacity that is no number on an added ninth line.
    configuration = WithLine(WithLine(configuration, 6, "news/BULLETIN.TXT"), 7, "NORVIKA.DAT") + "CAPACITY=abc\r\n";
    host.write("door.cfg", configuration);
    ToolOptions options;
    options.environment = {{"NORVIKA_COM1", line.devicePath()}, {"NORVIKA_RUN_DIR", (host / "run").string()},
                           {"NORVIKA_CALLER_CHARSET", std::nullopt}};
    ToolRun run = RunTool({"--test", (host / "door.cfg").string()}, doorFolder.path(), options);
    EXPECT_EQ(run.status, 1);
    // The beginnings of the four verdicts. They are searched for one by one from the start of the
    // report, so their order here does not matter.
    const char* const faults[] = {"FAIL  CAPACITY=abc: ", "FAIL  line settings: ", "FAIL  plain bulletin news/BULLETIN.TXT: ",
                                  "FAIL  ANSI bulletin NORVIKA.DAT: "};
    std::set<std::string> fixes;
    for (const char* fault : faults) {
        std::size_t at = run.output.find(fault);
        ASSERT_NE(at, std::string::npos) << fault << " is missing from:\n" << run.output;
        // Searching from the fault's own position finds the first fix after it. If a fault had
        // none, this would pick up the fix of a later fault, and the count of distinct fixes below
        // would come out too small.
        std::size_t fix = run.output.find("\n      fix: ", at);
        ASSERT_NE(fix, std::string::npos) << run.output;
        // Takes the text from the newline before "fix:" up to the next one. The search for the end
        // starts at fix + 1 because fix itself points at a newline.
        fixes.insert(run.output.substr(fix, run.output.find('\n', fix + 1) - fix));
    }
    // A set drops duplicates, so four faults must give four different fix lines.
    EXPECT_EQ(fixes.size(), std::size(faults)) << run.output;
    // The report's own total shows that no fifth check failed beside the four looked for.
    EXPECT_NE(run.output.find("4 checks failed"), std::string::npos) << run.output;
}

// NORVIKA.DAT as something other than a plain file: the check says so from what it sees of the
// path, and opens nothing there, so that a FIFO's writer is not let through, a pty sees no open
// and no device is opened for writing.
struct NotAFileCase {
    const char* name;
    // Puts it in place of NORVIKA.DAT; the path of what the check must not open, or empty when
    // others on the machine open it too (/dev/zero) and only the verdict is checked.
    std::function<std::string(const TemporaryDirectory& doorFolder, const CallerLine& line)> make;
    // Put into the expected verdict after "NORVIKA.DAT is", so it carries its article: "a FIFO"
    // gives "NORVIKA.DAT is a FIFO, not a regular file".
    const char* kind;
};

void PrintTo(const NotAFileCase& c, std::ostream* out) { *out << c.name; }

const NotAFileCase kNotAFile[] = {
    {"AFifoWithoutWriter",
     [](const TemporaryDirectory& doorFolder, const CallerLine&) {
         std::string path = (doorFolder / "NORVIKA.DAT").string();
         // EXPECT and not ASSERT, because a failed ASSERT returns without a value, which does not
         // compile in a lambda that returns a string.
         EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
         return path;
     },
     "a FIFO"},
    {"ALinkToAPty",
     [](const TemporaryDirectory& doorFolder, const CallerLine& line) {
         // The pty's own path is returned, not the link's, so the watch is on the device that an
         // open through the link would reach.
         fs::create_symlink(line.devicePath(), doorFolder / "NORVIKA.DAT");
         return line.devicePath();
     },
     "a character device"},
    {"ALinkToDevZero",
     [](const TemporaryDirectory& doorFolder, const CallerLine&) {
         fs::create_symlink("/dev/zero", doorFolder / "NORVIKA.DAT");
         return std::string();
     },
     "a character device"},
};

class DirectoryFileNotAFile : public testing::TestWithParam<NotAFileCase> {};

// The object is made first, since a watch needs an existing path, and the watch is set before the
// run. Events then wait in the queue until they are read after the tool has ended.
TEST_P(DirectoryFileNotAFile, IsSaidFromALookWithoutOpeningIt) {
    CallerLine line;
    TemporaryDirectory host;
    TemporaryDirectory doorFolder;
    std::string watched = GetParam().make(doorFolder, line);
    // Every open of what NORVIKA.DAT leads to, for reading or for writing, shows as an event.
    int notes = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Without a valid descriptor the read at the end would fail as well, and that failure would
    // look like an unopened file.
    ASSERT_GE(notes, 0);
    if (!watched.empty()) {
        // The close events come on top of the open event, so a use of the path leaves more than
        // one trace.
        ASSERT_GE(::inotify_add_watch(notes, watched.c_str(), IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE), 0);
    }

    ToolOptions options;
    // No device is named for the caller and LOCAL stands in place of a configuration file, so the
    // directory file is the only fault expected in the report.
    options.environment = {{"NORVIKA_RUN_DIR", (host / "run").string()}, {"NORVIKA_CALLER_CHARSET", std::nullopt}};
    ToolRun run = RunTool({"--test", "LOCAL"}, doorFolder.path(), options);

    EXPECT_EQ(run.status, 1) << run.output << run.errors;
    std::string verdict = std::string("FAIL  NORVIKA.DAT: NORVIKA.DAT is ") + GetParam().kind +
                          ", not a regular file (a call ends with ERROR 75)\n";
    EXPECT_NE(run.output.find(verdict), std::string::npos) << "wanted: " << verdict << "got:\n" << run.output;
    char events[4096];
    // The descriptor is non-blocking, so an empty queue gives -1 at once instead of waiting. Any
    // event gives a positive count and fails the check. With no watch set, as for /dev/zero, the
    // queue is empty in any case.
    ssize_t got = ::read(notes, events, sizeof events);
    EXPECT_LT(got, 0) << "NORVIKA.DAT was opened";
    ::close(notes);
    EXPECT_EQ(line.received(), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, DirectoryFileNotAFile, testing::ValuesIn(kNotAFile),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
