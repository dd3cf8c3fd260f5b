// norvika-door --test CONFIG: a host's set-up checked as a call reads it, one verdict a check, and
// nothing opened or written.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "e2e/call_files.h"
#include "e2e/caller_line.h"
#include "e2e/door_tool.h"
#include "e2e/temporary_directory.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string Record(const std::string& name) { return (name + std::string(166, ' ')).substr(0, 166); }

// A node's set-up as a sysop leaves it: the host's folder with the configuration and the drop
// file, the door's folder with its directory, the door script's environment.
struct NodeSetUp {
    const TemporaryDirectory& host;
    const TemporaryDirectory& doorFolder;
    std::string configurationPath;
    std::string configuration;
    std::optional<std::string> dropFile;  // nothing: the host has not written it
    Environment environment;
};

struct SetUpCase {
    const char* name;
    std::function<void(NodeSetUp&)> change;
    int status;
    std::string verdict;  // a line of the report, or its start; {host} is the host's folder
};

void PrintTo(const SetUpCase& c, std::ostream* out) { *out << c.name; }

std::string WithHost(std::string text, const std::string& host) {
    for (std::size_t at; (at = text.find("{host}")) != std::string::npos;) text.replace(at, 6, host);
    return text;
}

auto ConfigurationLine(int number, std::string line) {
    return [number, line](NodeSetUp& setUp) {
        setUp.configuration = WithLine(setUp.configuration, number, WithHost(line, setUp.host.path().string()));
    };
}

auto Door32(Door32Call call, int lines = 11) {
    return [call, lines](NodeSetUp& setUp) {
        setUp.configuration = WithLine(setUp.configuration, 5, "DOOR32");
        std::string file = Door32SysFile(call);
        std::size_t end = 0;
        for (int line = 0; line < lines; ++line) end = file.find('\n', end) + 1;
        setUp.dropFile = file.substr(0, end);
    };
}

const SetUpCase kSetUps[] = {
    {"ASoundSetUp", [](NodeSetUp&) {}, 0, "A call with this set-up would start.\n"},
    {"ADropFileNotWrittenYet", [](NodeSetUp& setUp) { setUp.dropFile.reset(); }, 0,
     "note  drop file {host}/DOOR.SYS: not there: the host writes it for each call, and no call is running"},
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
         fs::remove(setUp.doorFolder / "NORVIKA.DAT");
         fs::create_directory(setUp.doorFolder / "NORVIKA.DAT");
     }, 1,
     "FAIL  NORVIKA.DAT: "},
    {"ABulletinFolderThatIsNotThere", ConfigurationLine(6, "news/BULLETIN.TXT"), 1,
     "FAIL  plain bulletin news/BULLETIN.TXT: the folder news is not there: No such file or directory "
     "(a call ends with ERROR 76)"},
    {"AReadOnlyBulletin",
     [](NodeSetUp& setUp) {
         setUp.doorFolder.write("BULLETIN.ANS", "");
         fs::permissions(setUp.doorFolder / "BULLETIN.ANS", fs::perms::owner_read);
     },
     1, "FAIL  ANSI bulletin BULLETIN.ANS: BULLETIN.ANS is read-only (a call ends with ERROR 70)"},
    {"ABulletinThroughALinkInAFolderOthersMayWrite",
     [](NodeSetUp& setUp) {
         fs::create_directory(setUp.doorFolder / "news");
         fs::create_directory(setUp.doorFolder / "pub");
         fs::permissions(setUp.doorFolder / "pub", fs::perms::all | fs::perms::sticky_bit);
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
         fs::create_directory(setUp.host / "run");
         fs::permissions(setUp.host / "run", fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
     },
     1, "FAIL  run directory {host}/run: "},
    {"ACharacterSetTheDoorDoesNotKnow",
     [](NodeSetUp& setUp) { setUp.environment["NORVIKA_CALLER_CHARSET"] = "klingon"; }, 1,
     "FAIL  NORVIKA_CALLER_CHARSET: klingon is no character set the door knows (a call ends with ERROR 52)"},
    {"TheCallersCharacterSetUtf8", [](NodeSetUp& setUp) { setUp.environment["NORVIKA_CALLER_CHARSET"] = "utf-8"; }, 0,
     "ok    NORVIKA_CALLER_CHARSET: utf-8"},
};

// Every file below the folder with its bytes, and the folders.
std::map<std::string, std::string> Contents(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string name = fs::relative(entry.path(), folder).string();
        contents[name] = entry.is_regular_file() ? ReadWholeFile(entry.path()) : "(not a file)";
    }
    return contents;
}

class SetUpCheck : public testing::TestWithParam<SetUpCase> {
protected:
    CallerLine line;
    TemporaryDirectory host;
    TemporaryDirectory doorFolder;
};

TEST_P(SetUpCheck, GivesTheCheckItsVerdictOpeningAndWritingNothing) {
    doorFolder.write("NORVIKA.DAT", Record("Ember BBS") + Record("Harbour Lights"));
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
    if (setUp.dropFile) host.write("DOOR.SYS", *setUp.dropFile);
    auto hostBefore = Contents(host.path());
    auto doorBefore = Contents(doorFolder.path());
    termios modesBefore = line.modes();

    ToolOptions options;
    options.environment = setUp.environment;
    ToolRun run = RunTool({"--test", setUp.configurationPath}, doorFolder.path(), options);

    EXPECT_EQ(run.status, GetParam().status) << run.output << run.errors;
    std::string verdict = WithHost(GetParam().verdict, host.path().string());
    EXPECT_NE(run.output.find(verdict), std::string::npos) << "wanted: " << verdict << "\ngot:\n" << run.output;
    // One verdict a check: a broken set-up fails its own check and no other.
    std::size_t failures = 0;
    for (std::size_t at = 0; (at = run.output.find("FAIL  ", at)) != std::string::npos; ++at) ++failures;
    EXPECT_EQ(failures, GetParam().status == 0 ? 0u : 1u) << run.output;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(Contents(host.path()), hostBefore);
    EXPECT_EQ(Contents(doorFolder.path()), doorBefore);
    EXPECT_EQ(line.received(), "");
    termios modesAfter = line.modes();
    EXPECT_EQ(modesAfter.c_lflag, modesBefore.c_lflag);
    EXPECT_EQ(modesAfter.c_iflag, modesBefore.c_iflag);
}

INSTANTIATE_TEST_SUITE_P(SetUps, SetUpCheck, testing::ValuesIn(kSetUps),
                         [](const auto& info) { return std::string(info.param.name); });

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
    EXPECT_EQ(run.output,
              "ok    configuration file " + h + "/door.cfg: 8 lines, read as a call reads them\n"
              "ok    drop file " + h + "/DOOR.SYS: readable and whole\n"
              "ok    DOOR.SYS fields: a remote call\n"
              "ok    line settings: COM1:2400,N,8,1,CS,DS,CD on COM1, the device " + line.devicePath() + "\n"
              "ok    NORVIKA.DAT: readable and writable, 1 entry\n"
              "ok    plain bulletin BULLETIN.TXT: its folder is there and writable\n"
              "ok    ANSI bulletin BULLETIN.ANS: its folder is there and writable\n"
              "ok    run directory " + h + "/run: not there yet; a call makes it\n"
              "ok    NORVIKA_CALLER_CHARSET: unset: the caller gets code page 437\n"
              "A call with this set-up would start.\n");
}

}  // namespace
}  // namespace e2e
