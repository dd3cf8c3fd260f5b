// Leaving through the main menu: both bulletins byte for byte, replaced whole or not at all, never
// over a file the call reads, what killed doors left behind, and the farewell.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "directory_fixtures.h"

namespace {

using directory_testing::Board;
using directory_testing::Look;
using directory_testing::LookOfRow;
using directory_testing::Padded;
using directory_testing::RecordsIn;
using testing_support::DoorHarness;

// The parentheses pick the constructor that repeats a byte; braces would make a two-character
// string. Both rules must stand above the headers, whose initialisers read them.
const std::string kRule4(4, '\xC4');
const std::string kRule12(12, '\xC4');
// The heading lies between two lines that hold a single blank each. The whole is 46 bytes, and its
// size is used below as the offset of the first entry.
const std::string kPlainHeader = " \r\n " + kRule4 + " CURRENT BBS LISTING " + kRule12 + "\r\n \r\n";
// ESC[2J clears the caller's screen first, then white rules enclose the heading in red. Unlike the
// plain header, no blank stands before the first rule.
const std::string kAnsiHeader =
    "\x1b[2J\r\n\x1b[1;37m" + kRule4 + " \x1b[1;31mCURRENT BBS LISTING\x1b[1;37m " + kRule12 + "\r\n \r\n";

// The expected text of one entry, spelled out here so that the door's own layout code is not
// tested against itself. The lines are 74, 76, 77 and 67 bytes; with four line ends an entry is
// 302 bytes, whatever the lengths of its fields.
std::string PlainLines(const Board& b) {
    return "BBS: " + Padded(b.name, 30) + "     PHONE: " + Padded(b.phone, 12) + "     BAUD: " + Padded(b.baud, 4) +
           "\r\n" + "SYSOP: " + Padded(b.sysop, 30) + "   TYPE: " + Padded(b.type, 10) + "   HOURS: " +
           Padded(b.hours, 10) + "\r\n" + "NOTES: " + Padded(b.notes, 70) + "\r\n" + std::string(67, '\xC4') + "\r\n";
}

// This is not the plain entry with colours put in: PHONE and BAUD follow four blanks instead of
// five, TYPE and HOURS four instead of three. A change to one layout therefore has to be made in
// the other function by hand.
std::string AnsiLines(const Board& b) {
    return "\x1b[1;31mBBS: \x1b[1;33m" + Padded(b.name, 30) + "\x1b[1;32m    PHONE: \x1b[1;33m" + Padded(b.phone, 12) +
           "\x1b[1;32m    BAUD: \x1b[1;33m" + Padded(b.baud, 4) + "\r\n" + "\x1b[1;36mSYSOP: \x1b[1;37m" +
           Padded(b.sysop, 30) + "\x1b[1;36m    TYPE: \x1b[1;32m" + Padded(b.type, 10) +
           "\x1b[1;33m    HOURS: \x1b[1;36m" + Padded(b.hours, 10) + "\r\n" + "\x1b[1;33mNOTES: \x1b[1;36m" +
           Padded(b.notes, 70) + "\r\n" + "\x1b[1;37m" + std::string(67, '\xC4') + "\r\n";
}

// A remote call whose configuration names these bulletin paths.
std::string RemoteCallWithBulletins(DoorHarness& h, const std::string& plain, const std::string& ansi) {
    // The command tail from remoteCall is dropped, because the configuration written next is the
    // one to run with. The name returned also serves the tests to read that file and append lines
    // to it.
    h.remoteCall();
    return h.writeConfiguration({.plainBulletin = plain, .ansiBulletin = ansi});
}

// Looks into subfolders too, since a bulletin may be configured to lie in one. It returns bare
// file names, and any name with .tmp in it counts, whoever made it.
std::vector<std::string> TemporaryFilesIn(const testing_support::TemporaryDirectory& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory.path())) {
        std::string name = entry.path().filename().string();
        if (name.find(".tmp") != std::string::npos) names.push_back(name);
    }
    return names;
}

// Every file, folder and link under the directory but door.ERR, with what it holds: a file's
// permissions and bytes, a link's target.
std::map<std::string, std::string> FilesBesidesTheLog(const testing_support::TemporaryDirectory& directory) {
    namespace fs = std::filesystem;
    // A map keyed by relative path makes two snapshots comparable with ==, as the order in which a
    // folder is walked is not fixed.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(directory.path())) {
        std::string name = fs::relative(entry.path(), directory.path()).string();
        // A failing call appends to the log, so it would differ in each comparison. The tests look
        // at its text separately.
        if (name == "door.ERR") continue;
        // Links are asked for first because is_directory follows them: a link to a folder would
        // otherwise be recorded as a folder, and a link replaced by a real folder would go
        // unnoticed.
        if (entry.is_symlink()) files[name] = "link to " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory()) files[name] = "folder";
        else files[name] = std::to_string(static_cast<int>(entry.status().permissions())) + " " + directory.read(name);
    }
    return files;
}

// The number of a process that has ended and been reaped, so that no process has it now.
pid_t PidOfAProcessThatIsGone() {
    pid_t child = ::fork();
    // _exit leaves without running exit handlers or flushing the output buffers copied from the
    // parent, so the test's output is not printed twice.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// The test writes no NORVIKA.DAT, and leaving still has to produce both bulletins under their
// default names, each with its header and nothing after it.
TEST(ExportBulletins, EmptyDirectoryGivesTheHeadersAlone) {
    DoorHarness h;
    // Enter passes the title and q chooses to leave at the main menu, which sets off the export.
    // The other tests here use the same keys.
    h.keys("\rq\r");
    EXPECT_EQ(h.run("LOCAL"), core::CallEnding::Quit);
    EXPECT_EQ(h.directory.read("NORVIKA.BBS"), kPlainHeader);
    EXPECT_EQ(h.directory.read("NORVIKA.SCR"), kAnsiHeader);
    EXPECT_TRUE(TemporaryFilesIn(h.directory).empty());
}

TEST(ExportBulletins, EntriesAreWrittenAtFullWidth) {
    DoorHarness h;
    // Every field of Oak is shorter than its column, so each needs padding: the baud rate 96 must
    // come out as 96 and two blanks.
    Board oak{"Oak", "212-555-0199", "96", "Pat", "OPUS", "22-06", "Fidonet"};
    // Name, baud rate and notes fill their columns exactly, so a width one too small would cut
    // them. The byte above 127 in the sysop's name has to reach both bulletins unchanged.
    Board pine{std::string(30, 'P'), "718-555-0102", "9600", "Lee \x8E", "WILDCAT", "24 HRS", std::string(70, 'n')};
    directory_testing::WriteDirectory(h.directory, {oak, pine});
    // The new bulletin is 46 + 2 * 302 = 650 bytes, so writing over the old one without shortening
    // it would leave 4350 bytes of it at the end.
    h.directory.write("NORVIKA.BBS", std::string(5000, 'o'));  // an old, longer bulletin
    h.keys("\rq\r");
    // The lower-case word shows that the command tail is accepted in either case.
    EXPECT_EQ(h.run("local"), core::CallEnding::Quit);
    std::string plain = h.directory.read("NORVIKA.BBS");
    EXPECT_EQ(plain, kPlainHeader + PlainLines(oak) + PlainLines(pine));
    EXPECT_EQ(h.directory.read("NORVIKA.SCR"), kAnsiHeader + AnsiLines(oak) + AnsiLines(pine));
    // The label takes 5 bytes and the name 30, so the blanks before PHONE begin at offset 35 of
    // the entry.
    std::size_t firstEntry = kPlainHeader.size();
    EXPECT_EQ(plain.substr(firstEntry + 35, 12), "     PHONE: ");  // from column 36
}

TEST(ExportBulletins, OnlyTheFirstNineRecordsAreExported) {
    DoorHarness h;
    // Three records more than the default capacity of 9. Records 10 to 12 are in the file, yet
    // must not appear in the bulletin.
    auto boards = directory_testing::NumberedBoards(12);
    directory_testing::WriteDirectory(h.directory, boards);
    h.keys("\rq\r");
    h.run("LOCAL");
    std::string expected = kPlainHeader;
    for (int k = 0; k < 9; ++k) expected += PlainLines(boards[static_cast<std::size_t>(k)]);
    EXPECT_EQ(h.directory.read("NORVIKA.BBS"), expected);
}

TEST(ExportBulletins, ALargerCapacityExportsEveryEntryInBoth) {
    // Made before the harness and so destroyed after it: the capacity stays at 20 for the
    // harness's whole life and returns to the default however the test ends.
    directory_testing::ScopedCapacity capacity(20);
    DoorHarness h;
    // One board more than the capacity, so the test also shows that the export stops at 20 and
    // does not simply run to the end of the file.
    auto boards = directory_testing::NumberedBoards(21);
    directory_testing::WriteDirectory(h.directory, boards);
    h.keys("\rq\r");
    h.run("LOCAL");
    std::string plain = kPlainHeader;
    std::string ansi = kAnsiHeader;
    for (int k = 0; k < 20; ++k) {
        plain += PlainLines(boards[static_cast<std::size_t>(k)]);
        ansi += AnsiLines(boards[static_cast<std::size_t>(k)]);
    }
    EXPECT_EQ(h.directory.read("NORVIKA.BBS"), plain);
    EXPECT_EQ(h.directory.read("NORVIKA.SCR"), ansi);
}

TEST(ExportBulletins, RemoteCallWritesTheConfiguredPaths) {
    DoorHarness h;
    // The folder has to exist beforehand, since a bulletin path through a folder that is not there
    // ends the call with error 76.
    std::filesystem::create_directory(h.directory.path() / "bulletins");
    std::string config = RemoteCallWithBulletins(h, "bulletins/list.txt", "bulletins/list.ans");
    h.keys("\rq\r");
    EXPECT_EQ(h.run(config), core::CallEnding::Quit);
    EXPECT_EQ(h.directory.read("bulletins/list.txt"), kPlainHeader);
    EXPECT_EQ(h.directory.read("bulletins/list.ans"), kAnsiHeader);
    // The configured paths take the place of the default names; they are not written in addition.
    EXPECT_FALSE(h.directory.exists("NORVIKA.BBS"));
}

TEST(ExportBulletins, AConfiguredWebPageIsWrittenTooAndNeverOverAFileTheCallReads) {
    struct Case {
        std::string page;
        core::CallEnding ending;
    };
    // The first page path is free. The next two are files the call reads, and the last is the
    // plain bulletin's own path, which the page would overwrite within the same export.
    for (const Case& c : {Case{"site/boards.html", core::CallEnding::Quit}, Case{"DOOR.SYS", core::CallEnding::RunTimeError},
                          Case{"NORVIKA.DAT", core::CallEnding::RunTimeError}, Case{"list.txt", core::CallEnding::RunTimeError}}) {
        DoorHarness h;
        std::filesystem::create_directory(h.directory.path() / "site");
        Board oak{"Oak <b>", "212-555-0199", "96", "Pat", "OPUS", "22-06", "telnet oak.example.org"};
        directory_testing::WriteDirectory(h.directory, {oak});
        std::string config = RemoteCallWithBulletins(h, "list.txt", "list.ans");
        // The file is written again whole, so its present text goes in front of the added line.
        h.directory.write(config, h.directory.read(config) + "HTML=" + c.page + "\r\n");
        std::string dropFile = h.directory.read("DOOR.SYS");
        // The hour is set late, with one-digit minutes and seconds, so that the time in the page
        // shows both the call's clock and the zero padding: 23, 5, 9 gives 23:05:09.
        h.clock.set(23, 5, 9);
        h.keys("\rq\r");
        EXPECT_EQ(h.run(config), c.ending) << c.page;
        if (c.ending == core::CallEnding::Quit) {
            std::string page = h.directory.read(c.page);
            // A reverse search that starts at 0 can match only at 0, so this asks whether the page
            // begins with the doctype.
            EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
            // Whose list (the configuration's first line) and when, by the call's clock.
            EXPECT_NE(page.find("<title>Home Board</title>"), std::string::npos) << page;
            EXPECT_NE(page.find("<h1>Home Board</h1>\n<p>1 board, written <time datetime=\"1991-03-14T23:05:09+00:00\">"),
                      std::string::npos)
                << page;
            // The angle brackets in the board's name must arrive as text. Unescaped, they would
            // open a bold element inside the table cell.
            EXPECT_NE(page.find("<th scope=\"row\">Oak &lt;b&gt;</th>"), std::string::npos) << page;
            // The host is taken out of the free text of the notes: the word telnet before it is
            // not part of the link, and the link shows the host alone.
            EXPECT_NE(page.find("<a href=\"telnet://oak.example.org\">oak.example.org</a>"), std::string::npos) << page;
        } else {
            EXPECT_NE(h.directory.read("door.ERR").find("ERROR 55"), std::string::npos) << c.page;
            EXPECT_EQ(h.directory.read("DOOR.SYS"), dropFile);
            // The data file must keep its one record even in the case where the page was pointed
            // at it.
            EXPECT_EQ(RecordsIn(h.directory).size(), 1u);
            EXPECT_FALSE(h.directory.exists("list.ans")) << "a bulletin was written before the page was refused";
        }
        EXPECT_TRUE(TemporaryFilesIn(h.directory).empty());
    }
}

TEST(ExportBulletins, AConfiguredDialingDirectoryIsWrittenTooAndNeverOverAFileTheCallReads) {
    struct Case {
        std::string list;
        core::CallEnding ending;
    };
    // As with the page, the list is refused over the drop file and the data file; the last case
    // gives it the same path as the web page.
    for (const Case& c : {Case{"site/boards.lst", core::CallEnding::Quit}, Case{"DOOR.SYS", core::CallEnding::RunTimeError},
                          Case{"NORVIKA.DAT", core::CallEnding::RunTimeError}, Case{"site.html", core::CallEnding::RunTimeError}}) {
        DoorHarness h;
        std::filesystem::create_directory(h.directory.path() / "site");
        // The brackets matter because the list uses them around section names. The notes hold a
        // host, a port and a further word, which the list has to take apart.
        Board oak{"Oak [Tree]", "212-555-0199", "96", "Pat", "OPUS", "22-06", "telnet oak.example.org:2323 ANSI"};
        // Elm has no address to call, so it belongs on the page but not in the dialing directory.
        // Its type and hours are empty as well.
        Board elm{"Elm", "212-555-0100", "24", "Lee", "", "", "no telnet"};
        directory_testing::WriteDirectory(h.directory, {oak, elm});
        std::string config = RemoteCallWithBulletins(h, "list.txt", "list.ans");
        h.directory.write(config, h.directory.read(config) + "HTML=site.html\r\nSYNCTERM=" + c.list + "\r\n");
        // The line begins with host and port as they stand in Oak's notes, which is how the page
        // finds the mark for that board. Elm has no line and gets a row without a data-seen
        // attribute.
        h.directory.write("NORVIKA.SEEN", "oak.example.org:2323 2027-01-03T04:17:02Z 2027-01-03T04:17:02Z 2026-11-02T00:00:00Z\n");
        h.keys("\rq\r");
        EXPECT_EQ(h.run(config), c.ending) << c.list;
        if (c.ending == core::CallEnding::Quit) {
            // The page marks what the probe saw, and links the list from the page's folder.
            std::string page = h.directory.read("site.html");
            EXPECT_NE(page.find("<tr data-seen=\"answering\"><th scope=\"row\">Oak [Tree]</th>"), std::string::npos) << page;
            EXPECT_NE(page.find("answered 2027-01-03</td>"), std::string::npos) << page;
            EXPECT_NE(page.find("<tr><th scope=\"row\">Elm</th>"), std::string::npos) << page;
            EXPECT_NE(page.find("<input id=\"answering\" type=\"checkbox\">"), std::string::npos) << page;
            // The page lies in the top folder, so the link names the list by its path from there,
            // folder included.
            EXPECT_NE(page.find("<a href=\"site/boards.lst\">Add these boards to your dialing directory</a>"),
                      std::string::npos)
                << page;
            std::string list = h.directory.read(c.list);
            // Square brackets in the name become round ones, as a closing bracket would end the
            // section name early. Address and port part at the colon, and the word left over from
            // the notes ends up in the comment.
            EXPECT_NE(list.find("\n[Oak (Tree)]\n\tConnectionType=Telnet\n\tAddress=oak.example.org\n\tPort=2323\n"
                                "\tComment=OPUS; sysop Pat; hours 22-06; telnet ANSI\n"),
                      std::string::npos)
                << list;
            EXPECT_EQ(list.find("[Elm]"), std::string::npos) << list;
            EXPECT_TRUE(h.directory.exists("site.html"));
        } else {
            EXPECT_NE(h.directory.read("door.ERR").find("ERROR 55"), std::string::npos) << c.list;
            EXPECT_EQ(RecordsIn(h.directory).size(), 2u);
            EXPECT_FALSE(h.directory.exists("list.ans")) << "a bulletin was written before the list was refused";
        }
        EXPECT_TRUE(TemporaryFilesIn(h.directory).empty());
    }
}

// Another user's link to a folder of root's alone, laid in a folder anybody may write on the way to
// the bulletin or the page: refused with error 70 and the link named, before a file is written.
TEST(ExportBulletins, ABulletinOrPageThroughAnotherUsersFolderLinkIsRefusedWith70) {
    namespace fs = std::filesystem;
    // Giving the link to another user takes root's rights; without them the situation under test
    // cannot be set up.
    if (::geteuid() != 0) GTEST_SKIP() << "another user's link needs a test run as root";
    constexpr uid_t kNobody = 65534;
    struct Case {
        const char* name;
        std::string plain;
        std::string page;  // HTML=, when not empty
    };
    for (const Case& c : {Case{"the plain bulletin", "pub/site/page.html", ""},
                          Case{"the web page", "list.txt", "pub/site/page.html"}}) {
        SCOPED_TRACE(c.name);
        DoorHarness h;
        const fs::path& folder = h.directory.path();
        directory_testing::WriteDirectory(h.directory, directory_testing::NumberedBoards(2));
        // The link's target: a folder and a page with root as their owner, closed to everybody
        // else. Following the link would let its owner choose which of root's files is
        // overwritten.
        fs::create_directory(folder / "private");
        ::chmod((folder / "private").c_str(), 0700);
        h.directory.write("private/page.html", "root's own page");
        ::chmod((folder / "private/page.html").c_str(), 0600);
        // Anyone may create names in this folder, and the sticky bit keeps users from removing
        // each other's, as in /tmp.
        fs::create_directory(folder / "pub");
        ::chmod((folder / "pub").c_str(), 01777);
        fs::create_symlink(folder / "private", folder / "pub/site");
        // lchown changes the owner of the link itself, where chown would follow it to the private
        // folder. The test stops if this fails, because a link of root's own would not be the case
        // meant here.
        ASSERT_EQ(::lchown((folder / "pub/site").c_str(), kNobody, kNobody), 0);
        std::string config = RemoteCallWithBulletins(h, c.plain, "list.ans");
        if (!c.page.empty()) h.directory.write(config, h.directory.read(config) + "HTML=" + c.page + "\r\n");
        // Taken after the configuration is complete, so that whatever differs later was done by
        // the call.
        const auto before = FilesBesidesTheLog(h.directory);
        h.keys("\rq\r");
        EXPECT_EQ(h.run(config), core::CallEnding::RunTimeError);
        std::string log = h.directory.read("door.ERR");
        EXPECT_NE(log.find("ERROR 70 "), std::string::npos) << log;
        std::string logged;
        // The sentence naming the link is looked for in the harness's log lines, while the error
        // number is looked for in door.ERR.
        for (const std::string& line : h.log.lines) logged += line + "\n";
        EXPECT_NE(logged.find("pub/site is a symbolic link of another user (uid 65534); it is not followed"),
                  std::string::npos)
            << logged;
        EXPECT_EQ(h.directory.read("private/page.html"), "root's own page");
        // In the web page case this also shows that list.txt and list.ans, whose own paths are
        // harmless, were not written before the refusal.
        EXPECT_EQ(FilesBesidesTheLog(h.directory), before);
        EXPECT_TRUE(TemporaryFilesIn(h.directory).empty());
    }
}

TEST(ExportBulletins, ALinkedBulletinIsRewrittenWhereItPointsWithItsPermissionsKept) {
    namespace fs = std::filesystem;
    DoorHarness h;
    fs::create_directory(h.directory.path() / "text");
    h.directory.write("text/list.txt", "old");
    // Read and write for the owner and read for the group, 0640. A newly made file would not have
    // these permissions by itself, so they must be carried over from the old one.
    fs::permissions(h.directory.path() / "text/list.txt", fs::perms::owner_read | fs::perms::owner_write |
                                                              fs::perms::group_read);
    // A relative target counts from the link's own folder, so the bulletin has to be written in
    // text and not beside the link.
    fs::create_symlink("text/list.txt", h.directory.path() / "NORVIKA.BBS");
    h.keys("\rq\r");
    EXPECT_EQ(h.run("LOCAL"), core::CallEnding::Quit);
    // Moving a finished file onto the link's name would have replaced the link and left the old
    // text in place behind it.
    EXPECT_TRUE(fs::is_symlink(h.directory.path() / "NORVIKA.BBS"));
    EXPECT_EQ(h.directory.read("text/list.txt"), kPlainHeader);
    EXPECT_EQ(fs::status(h.directory.path() / "text/list.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(TemporaryFilesIn(h.directory).empty());
}

TEST(ExportBulletins, DevicesAndPipesAreWrittenInPlaceAndOnePathForBothHoldsTheAnsiBulletin) {
    namespace fs = std::filesystem;
    DoorHarness h;
    // A device cannot be replaced by a finished file without destroying it: the bulletin has to be
    // written into it, and /dev/null must still be a character device afterwards.
    std::string config = RemoteCallWithBulletins(h, "/dev/null", "both.txt");
    h.keys("\rq\r");
    EXPECT_EQ(h.run(config), core::CallEnding::Quit);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(h.directory.read("both.txt"), kAnsiHeader);

    DoorHarness same;
    config = RemoteCallWithBulletins(same, "both.txt", "both.txt");
    same.keys("\rq\r");
    EXPECT_EQ(same.run(config), core::CallEnding::Quit);
    EXPECT_EQ(same.directory.read("both.txt"), kAnsiHeader);  // the ANSI one goes in place last
    EXPECT_TRUE(TemporaryFilesIn(same.directory).empty());
}

TEST(ExportBulletins, FailedExportKeepsEveryFileAsItWas) {
    namespace fs = std::filesystem;
    // The two configured paths, and the error number that door.ERR must show for them.
    struct Case {
        std::string plain;
        std::string ansi;
        int number;
    };
    // Either bulletin can be the faulty one. With the ANSI path at fault, the plain path is good,
    // and the table thereby shows that both are checked before the first is replaced.
    const Case cases[] = {
        {"nodir/list.txt", "NORVIKA.SCR", 76},  // through a folder that is not there
        {"", "NORVIKA.SCR", 64},
        {"NORVIKA.BBS", "nodir/list.ans", 76},
        {"NORVIKA.BBS", "adir", 75},  // a folder is no bulletin: found before either is replaced
        // The files the call reads, under any of their names.
        {"NORVIKA.DAT", "NORVIKA.SCR", 55},
        {"NORVIKA.BBS", "adir/../NORVIKA.DAT", 55},
        {"dat.hard", "NORVIKA.SCR", 55},
        {"NORVIKA.BBS", "dat.link", 55},
        {"door.cfg", "NORVIKA.SCR", 55},
        {"NORVIKA.BBS", "./DOOR.SYS", 55},
        // The error log, by any path or case of its name.
        {"door.ERR", "NORVIKA.SCR", 55},
        {"NORVIKA.BBS", "adir/../DOOR.err", 55},
        // A bulletin the sysop made read-only, whichever it is: the other is not written either.
        {"read-only.txt", "NORVIKA.SCR", 70},
        {"NORVIKA.BBS", "read-only.txt", 70},
    };
    for (const Case& c : cases) {
        const std::string where = "plain '" + c.plain + "', ANSI '" + c.ansi + "'";
        DoorHarness h;
        const fs::path& folder = h.directory.path();
        fs::create_directory(folder / "adir");
        directory_testing::WriteDirectory(h.directory, directory_testing::NumberedBoards(3));
        // A hard link has no target to resolve, so comparing paths cannot reveal it; only the
        // identity of the file itself shows that it is NORVIKA.DAT. The symbolic link below gives
        // the file yet another name.
        fs::create_hard_link(folder / "NORVIKA.DAT", folder / "dat.hard");
        fs::create_symlink("NORVIKA.DAT", folder / "dat.link");
        h.directory.write("NORVIKA.BBS", "old plain bulletin");
        h.directory.write("NORVIKA.SCR", "old ansi bulletin");
        h.directory.write("read-only.txt", "old read-only bulletin");
        // Putting a new file in this one's place needs write permission on the folder, not on the
        // file, so the read-only mode would not stop it by itself.
        fs::permissions(folder / "read-only.txt",
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        const std::string earlierFailure = "an earlier failure\r\n";
        // The earlier text shows later that the call adds to the log, even where a bulletin path
        // names the log itself.
        h.directory.write("door.ERR", earlierFailure);
        std::string config = RemoteCallWithBulletins(h, c.plain, c.ansi);
        const auto before = FilesBesidesTheLog(h.directory);
        h.keys("\rq\r");
        EXPECT_EQ(h.run(config), core::CallEnding::RunTimeError) << where;
        // The blank after the number keeps a longer number with the same first digits from
        // matching.
        EXPECT_NE(h.directory.read("door.ERR").find("ERROR " + std::to_string(c.number) + " "), std::string::npos)
            << where << ": " << h.directory.read("door.ERR");
        EXPECT_TRUE(h.directory.read("door.ERR").starts_with(earlierFailure)) << where << ": the log was replaced";
        EXPECT_EQ(FilesBesidesTheLog(h.directory), before) << where;
        // The farewell comes after the export, so a caller whose export failed must not see it.
        EXPECT_EQ(h.screenText().find("You are now leaving"), std::string::npos) << where;
    }
}

TEST(ExportBulletins, TemporaryFilesOfADoorThatIsGoneAreRemovedAndNoOthers) {
    namespace fs = std::filesystem;
    DoorHarness h;
    fs::create_directory(h.directory.path() / "text");
    std::string config = RemoteCallWithBulletins(h, "NORVIKA.BBS", "text/list.ans");
    // A temporary file's name is the bulletin's path, .tmp, the process number, a dot and a
    // further number. Whether that process still lives decides if the file may be removed.
    const std::string gone = std::to_string(PidOfAProcessThatIsGone());
    // The parent is certain to be alive while the test runs, and it is not the process that runs
    // the door here.
    const std::string living = std::to_string(::getppid());
    const std::string left[] = {"NORVIKA.BBS.tmp" + gone + ".0", "text/list.ans.tmp" + gone + ".1"};
    const std::string others[] = {
        "NORVIKA.BBS.tmp" + living + ".0",      // its door still writes it
        "NORVIKA.BBS.tmp" + gone + ".0.keep",   // names the door does not make
        "NORVIKA.BBS.tmp" + gone,
        "NORVIKA.BBS.tmp" + gone + ".",
        "OLD.NORVIKA.BBS.tmp" + gone + ".0",    // another file's
        "text/NORVIKA.BBS.tmp" + gone + ".0",   // not in that bulletin's folder
    };
    // The files on the first list must be gone after the call and those on the second untouched,
    // so each list gets a text of its own.
    for (const std::string& name : left) h.directory.write(name, "half a bulletin");
    for (const std::string& name : others) h.directory.write(name, "someone's");
    h.keys("\rq\r");
    EXPECT_EQ(h.run(config), core::CallEnding::Quit);
    EXPECT_EQ(h.directory.read("NORVIKA.BBS"), kPlainHeader);
    EXPECT_EQ(h.directory.read("text/list.ans"), kAnsiHeader);
    for (const std::string& name : left) EXPECT_FALSE(h.directory.exists(name)) << name;
    for (const std::string& name : others) EXPECT_EQ(h.directory.read(name), "someone's") << name;
}

TEST(ExportBulletins, FarewellAdvertisesTheHomeBoard) {
    DoorHarness h;
    h.keys("\rq\r");
    h.run("LOCAL");
    // With 14 blanks and a corner before it, the rule of 49 puts the right corner in column 14 + 1
    // + 49 + 1 = 65.
    const std::string rule(49, '\xC4');
    EXPECT_EQ(h.rowTrimmed(1), "");
    EXPECT_EQ(h.rowTrimmed(2), "");
    EXPECT_EQ(LookOfRow(h, 3), Look({{std::string(14, ' ') + "\xDA" + rule + "\xBF", 'W'}}));
    // The text is 47 characters with its blanks: 15 + 47 + 3 = 65, so the right edge stands under
    // the corner. A version number of another length would shift it.
    EXPECT_EQ(LookOfRow(h, 4), Look({{std::string(14, ' ') + "\xB3", 'W'},
                                     {"  You are now leaving the Norvika Door V. 3.2  ", 'Y'},
                                     {"  \xB3", 'W'}}));
    EXPECT_EQ(h.row(4)[64], '\xB3');  // column 65
    EXPECT_EQ(LookOfRow(h, 5), Look({{std::string(14, ' ') + "\xC0" + rule + "\xD9", 'W'}}));
    EXPECT_EQ(h.rowTrimmed(6), "");
    // The sentence runs on from row 7 into row 8, and each coloured piece carries its own leading
    // blank.
    EXPECT_EQ(LookOfRow(h, 7), Look({{"After you get done on this BBS, why not call", 'W'},
                                     {" Norvika Board!", 'R'},
                                     {" where this door was", 'W'}}));
    EXPECT_EQ(LookOfRow(h, 8), Look({{"written? The number is", 'W'}, {" 555-0142", 'G'}, {". Maximum baud is", 'W'},
                                     {" 2400", 'Y'}, {".", 'W'}}));
    EXPECT_EQ(h.rowTrimmed(9), "Closing Norvika Door");
    EXPECT_EQ(h.rowTrimmed(10), "Now Returning to BBS");
}

}  // namespace
