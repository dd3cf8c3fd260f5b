// The directory's web page as --export --html writes it, read back by a strict HTML5 parser
// (html5lib, tests/e2e/html5_check.py): well-formed, whose list and when, every entry calls show in
// one table, every field's text as text (a field holding <script> stays text), telnet addresses as
// links, the script and style allowed by their hashes, the colours' contrast; loaded by headless
// Chromium, whose script filters the boards by the address's #q=; never over the door's files.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/directory_records.h"
#include "e2e/door_tool.h"
#include "e2e/parsed_page.h"
#include "e2e/temporary_directory.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The table's columns as ParsedPage prints them, in the order in which the members of Row are
// declared. A column added, renamed or moved on the page has to change here, in Row and in RowOf
// together.
constexpr const char* kColumns = "columns Name | Telnet | Software | Hours | Sysop | Phone | Baud | Notes\n";

// The head of a page: title and heading, the count, the filter's label, the caption and columns.
std::string HeadOf(const std::string& title, const std::string& boards) {
    // The count comes in with its noun, as "20 boards" or "1 board", because the page writes the
    // singular for one. TIME is a fixed word in the expected text where the page has a real time,
    // so the whole page can be compared as one string.
    return "title " + title + "\nh1 " + title + "\np " + boards + ", written TIME\nlabel Filter\n" +
           "caption The boards and how to reach them\n" + kColumns;
}

// One board as the page shows it, filled by position in the tests. Its order is not that of
// RecordOf, which takes name, phone, baud, sysop, software, hours, notes and has no telnet member,
// since the address is found in the notes.
struct Row {
    std::string name, telnet, software, hours, sysop, phone, baud, notes;
};

std::string RowOf(const Row& r) {
    // Every label is written even when its value is empty, so a missing cell and an empty cell
    // give different text.
    std::string row = "row\n  Name=" + r.name + "\n  Telnet=" + r.telnet + "\n  Software=" + r.software +
                      "\n  Hours=" + r.hours + "\n  Sysop=" + r.sysop + "\n  Phone=" + r.phone + "\n  Baud=" + r.baud +
                      "\n  Notes=" + r.notes + "\n";
    if (!r.telnet.empty()) row += "  link telnet://" + r.telnet + " " + r.telnet + "\n";
    return row;
}

TEST(HtmlPage, IsStrictHtml5WithEveryEntryCallsShowAndEveryFieldAsText) {
    TemporaryDirectory folder;
    std::string records;
    // 21 records are written below but the capacity is set to 20, so the page has to count and
    // show 20.
    std::string expected = HeadOf("BBS listing", "20 boards");
    for (int k = 1; k <= 21; ++k) {
        // The plain board that the special cases below change. For k = 1 the phone is
        // 201-555-0100, so each board's fields can be told from its neighbours'.
        Row row{"Board " + std::to_string(k), "", "WILDCAT", "24 HRS", "Sysop " + std::to_string(k),
                std::to_string(200 + k) + "-555-0100", "2400", ""};
        // The sysop for the record is kept apart from the one for the row, because board 3 stores
        // code page 437 bytes while the page shows the same characters in UTF-8.
        std::string sysop = row.sysop;
        if (k == 2) {
            // Markup in a name and in notes has to come back from the parser as the same
            // characters. Were it not escaped, the parser would see elements and the text of the
            // row would differ.
            row.name = "<script>alert(1)</script>";
            row.notes = "a & b \"quoted\" 'single' </p><b>";
        } else if (k == 3) {
            sysop = "Jos\x82 \x01";  // code page 437: e acute and the PC's smiling face
            row.sysop = "Jos\xC3\xA9 \xE2\x98\xBA";
            // The address is picked out of the middle of the notes with its port, and the word
            // after it stays out. The notes themselves are still shown whole.
            row.notes = "telnet light.example.org:2323 nightly";
            row.telnet = "light.example.org:2323";
        } else if (k == 17) {
            // The scheme is recognised in capitals and the host is shown in lower case, while the
            // notes keep the spelling they were written with.
            row.notes = "TELNET://Bbs.Example.ORG";
            row.telnet = "bbs.example.org";
        } else if (k == 18) {
            // Empty fields show nothing, not their labels.
            row.software = row.hours = row.phone = row.baud = "";
        }
        // No telnet address is passed to the record, so whatever the Telnet column shows was
        // worked out from the notes.
        records += RecordOf({row.name, row.phone, row.baud, sysop, row.software, row.hours, row.notes});
        // Board 21 goes into the file but not into the expected text, so a page that ignored the
        // capacity would fail the comparison.
        if (k <= 20) expected += RowOf(row);
    }
    folder.write("NORVIKA.DAT", records);
    ToolOptions options;
    options.environment["NORVIKA_CAPACITY"] = "20";
    // The lambda is called while the arguments are being evaluated, so the web folder exists
    // before the tool starts. The tool does not make a missing folder, as the test of pages that
    // cannot be written shows.
    ToolRun run = RunTool({"--export", "--html", "web/boards.html"}, folder.path(), [&] {
        fs::create_directory(folder / "web");
        return options;
    }());
    ASSERT_EQ(run.status, 0) << Described(run);
    // The tool prints the folder with links resolved, so the expected path is made canonical too.
    // Otherwise the test would fail where the temporary folder is reached through a link.
    EXPECT_NE(run.output.find("Wrote the web page " + fs::canonical(folder.path()).string() + "/web/boards.html with 20 entries.\n"),
              std::string::npos)
        << run.output;
    // The whole page is compared at once, so an extra row, a wrong order or stray text fails as
    // well as a wrong field.
    EXPECT_EQ(ParsedPage(folder / "web/boards.html"), expected);
    // The exact list of files shows that the two bulletins are written beside the page and that
    // nothing else is left behind.
    EXPECT_EQ(folder.files(), (std::vector<std::string>{"NORVIKA.BBS", "NORVIKA.DAT", "NORVIKA.SCR", "web/boards.html"}));
}

// The page's title and heading: the board's name from the configuration's first line (UTF-8 as it
// is, else code page 437, without control characters or surrounding blanks), "BBS listing"
// without one, or --title's text over either.
TEST(HtmlPage, IsTitledWithTheBoardsNameOrTheTitleGiven) {
    struct Case {
        std::string firstLine;  // of the configuration; none when empty
        // Either empty or the option and its value as two arguments. The trace message below reads
        // the second one, so a list of one would be read past its end.
        std::vector<std::string> title;
        std::string shown;
    };
    // The third and fourth cases separate the two encodings: the bytes C3 A9 are valid UTF-8 and
    // stay as they are, while a lone 82 is not and is read as code page 437. In the fourth,
    // dropping the control character leaves a blank at the end, which is trimmed as well, so the
    // title is just "Café". A line of blanks counts as no name.
    const Case cases[] = {
        {"", {}, "BBS listing"},
        {"The Home Board", {}, "The Home Board"},
        {"  Caf\xC3\xA9 <Nord> & Co  ", {}, "Caf\xC3\xA9 &lt;Nord&gt; &amp; Co"},
        {"Caf\x82 \x01", {}, "Caf\xC3\xA9"},  // control characters dropped
        {"   ", {}, "BBS listing"},
        {"The Home Board", {"--title", "Boards we like"}, "Boards we like"},
        {"", {"--title", "Fjord \xC3\x85s"}, "Fjord \xC3\x85s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstLine + " " + (c.title.empty() ? "" : c.title[1]));
        TemporaryDirectory folder;
        folder.write("NORVIKA.DAT", NumberedRecords(1));
        std::vector<std::string> arguments{"--export"};
        if (!c.firstLine.empty()) {
            // The board's name is the first line of the file. An empty firstLine writes no
            // configuration at all, which is how the default title is reached.
            folder.write("node1.cfg", c.firstLine + "\r\n\r\n\r\nDOOR.SYS\r\nGAP\r\nplain.txt\r\nansi.txt\r\nNONE\r\n");
            arguments.push_back("node1.cfg");
        }
        // The configuration's name stands directly after --export, before the options, so the
        // arguments have to be added in this order.
        arguments.insert(arguments.end(), {"--html", "boards.html"});
        arguments.insert(arguments.end(), c.title.begin(), c.title.end());
        ToolRun run = RunTool(arguments, folder.path());
        ASSERT_EQ(run.status, 0) << Described(run);
        std::string page = folder.read("boards.html");
        // The raw page is searched instead of the parser's text, because the escapes such as &lt;
        // and &amp; are part of what is expected.
        EXPECT_NE(page.find("<title>" + c.shown + "</title>"), std::string::npos) << page.substr(0, 600);
        // The heading is checked together with the start of the next paragraph, which also covers
        // the singular "1 board" for a single record.
        EXPECT_NE(page.find("<h1>" + c.shown + "</h1>\n<p>1 board, written <time datetime=\""), std::string::npos);
    }
}

// When the page was written: the clock's time with its offset from UTC, as the zone sets it.
TEST(HtmlPage, SaysWhenItWasWrittenWithTheTimeZone) {
    struct Case {
        std::string zone;
        std::string offset;
    };
    // In a POSIX TZ value the sign is the reverse of the usual one, counting hours west of UTC.
    // XST-5:30 is therefore five and a half hours ahead, +05:30, and YST3 is three hours behind,
    // -03:00. UTC itself is written as +00:00.
    for (const Case& c : {Case{"UTC0", "+00:00"}, Case{"XST-5:30", "+05:30"}, Case{"YST3", "-03:00"}}) {
        SCOPED_TRACE(c.zone);
        TemporaryDirectory folder;
        folder.write("NORVIKA.DAT", NumberedRecords(2));
        ToolOptions options;
        options.environment["TZ"] = c.zone;
        ToolRun run = RunTool({"--export", "--html", "boards.html"}, folder.path(), options);
        ASSERT_EQ(run.status, 0) << Described(run);
        std::string page = folder.read("boards.html");
        std::smatch written;
        // The match holds iterators into the page's text, so page has to stay alive and unchanged
        // while written is read. ASSERT stops the test here because the groups are empty without a
        // match.
        ASSERT_TRUE(std::regex_search(page, written, std::regex("<time datetime=\"([^\"]*)\">([^<]*)</time>"))) << page;
        // The time for programs in the attribute and the time for readers in the text have to be
        // the same string.
        EXPECT_EQ(written[1], written[2]);
        // The plus of an offset is escaped, since in a pattern it would mean a repetition; the
        // minus needs nothing. The pattern checks the form and the offset but not the hour, and a
        // seconds value of 60 is let through for a leap second.
        EXPECT_TRUE(std::regex_match(written[1].str(), std::regex("20[0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-6][0-9]" +
                                                                  std::regex_replace(c.offset, std::regex("\\+"), "\\+"))))
            << written[1];
    }
}

TEST(HtmlPage, TitleWithoutAPageIsAMisuse) {
    TemporaryDirectory folder;
    folder.write("NORVIKA.DAT", NumberedRecords(1));
    // A command line that makes no sense ends with status 2, unlike the 1 of a page that cannot be
    // written. It has to be noticed before the export starts, so no bulletin may appear.
    ToolRun run = RunTool({"--export", "--title", "Home"}, folder.path());
    EXPECT_EQ(run.status, 2) << Described(run);
    EXPECT_NE(run.errors.find("--title names the web page's title"), std::string::npos) << run.errors;
    EXPECT_FALSE(folder.exists("NORVIKA.BBS"));
    // With --title as the last argument there is no text to take, and that has a message of its
    // own.
    ToolRun bare = RunTool({"--export", "--html", "boards.html", "--title"}, folder.path());
    EXPECT_EQ(bare.status, 2) << Described(bare);
    EXPECT_NE(bare.errors.find("--title needs a value"), std::string::npos) << bare.errors;
}

// The style keeps a phone number and a telnet address on one line, in the table and on a card.
TEST(HtmlPage, KeepsEveryPhoneNumberAndAddressOnOneLine) {
    TemporaryDirectory folder;
    // Name and sysop are 30 characters long, the most a record keeps of them, and the host is long
    // too. Together they make a row in which a narrow table would be pressed to break lines.
    folder.write("NORVIKA.DAT", RecordOf({std::string(30, 'N'), "212-555-0101", "9600", std::string(30, 'S'),
                                          std::string(10, 'T'), std::string(10, 'H'), "telnet://a-long-host-name.example.org:2323"}));
    ToolRun run = RunTool({"--export", "--html", "boards.html"}, folder.path());
    ASSERT_EQ(run.status, 0) << Described(run);
    std::string page = folder.read("boards.html");
    // Everything up to the end of the style is kept, so that the rules are looked for there and
    // not in the table's text.
    std::string style = page.substr(0, page.find("</style>"));
    // The selectors of the rules that keep their text on one line, and of those that let it wrap again.
    std::string kept, wrapped;
    // Matches a rule written on one line whose sole declaration is white-space. The first group is
    // its selectors and the second its value, so the layout of the style matters: such a rule
    // spread over several lines, or holding a second declaration, is not found.
    std::regex rule("\n *([^{}\n]*)\\{ white-space: (nowrap|normal); \\}");
    // The value chooses which of the two lists takes the selectors. The comma added after each
    // rule keeps the last selector of one from running into the first of the next.
    for (auto it = std::sregex_iterator(style.begin(), style.end(), rule); it != std::sregex_iterator(); ++it)
        ((*it)[2] == "nowrap" ? kept : wrapped) += (*it)[1].str() + ",";
    // The comma is part of what is searched for, so a longer class name that merely starts with
    // .phone or .addr does not count.
    for (std::string cell : {".phone,", ".addr,"}) {
        EXPECT_NE((kept + ",").find(cell), std::string::npos) << kept;
        // Being kept on one line in one rule is not enough: a later rule, such as one for the card
        // layout, could allow wrapping again.
        EXPECT_EQ(wrapped.find(cell), std::string::npos) << wrapped;
    }
    // Finding both cells with these classes ties the rules above to the page. Without this the
    // style could name classes that no cell uses.
    EXPECT_NE(page.find("<td class=\"phone\" data-label=\"Phone\">212-555-0101</td>"), std::string::npos);
    EXPECT_NE(page.find("<td class=\"addr\" data-label=\"Telnet\"><a href=\"telnet://a-long-host-name.example.org:2323\">"),
              std::string::npos);
}

// Chromium, or the program $CHROMIUM names; empty when there is none.
std::string Chromium() {
    // The named program is taken as it is, without looking whether it exists. A variable set to
    // nothing counts as not set.
    if (const char* named = std::getenv("CHROMIUM"); named && *named) return named;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    // The bound includes the length itself, so an empty last entry is looked at too. With "/a:/b"
    // the search starts at 0 and at 3, and then 6 is past the length of 5 and ends it. An empty
    // entry gives the bare name "chromium", which means the working folder.
    for (std::size_t from = 0; from <= folders.size();) {
        std::size_t colon = folders.find(':', from);
        if (colon == std::string::npos) colon = folders.size();
        fs::path candidate = fs::path(folders.substr(from, colon - from)) / "chromium";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        from = colon + 1;
    }
    return "";
}

// The names of the boards the page's table shows, in its order, from Chromium's DOM of it.
std::vector<std::string> BoardsShownIn(const std::string& dom) {
    std::vector<std::string> shown;
    // A board's row is known by its th with scope="row", so the heading row is passed over. The
    // hidden attribute is recorded by the first group if it stands directly after "<tr"; anywhere
    // else it would be swallowed with the other attributes and the row taken as shown.
    std::regex row("<tr( hidden=\"\")?[^>]*><th scope=\"row\">([^<]*)</th>");
    // The iterator refers to both dom and row, so neither may be a temporary. Hidden rows are
    // matched as well and then left out by their first group.
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), row); it != std::sregex_iterator(); ++it)
        if (!(*it)[1].matched) shown.push_back((*it)[2]);
    return shown;
}

// As a visitor's browser runs it: headless Chromium loads the page with a filter in its address,
// the script (allowed by its hash, or it would not run) hides every board that does not match.
TEST(HtmlPage, ChromiumShowsOnlyTheBoardsTheAddressFilters) {
    std::string chromium = Chromium();
    // A missing browser fails the test instead of skipping it, so the page's script cannot go
    // unchecked unnoticed.
    ASSERT_FALSE(chromium.empty()) << "no chromium on the PATH (make test-deps installs it; CHROMIUM=PROGRAM names another)";
    TemporaryDirectory folder;
    // Each board holds "oak" in a different place: Oak Hollow in the name, Harbour in the sysop
    // Oakley, Fjord in the notes in capitals, Birch in the software OAKNET. Pine Ridge has it
    // nowhere and has to vanish under that filter.
    folder.write("NORVIKA.DAT", RecordOf({"Oak Hollow", "555-0101", "2400", "Pat", "WILDCAT", "24h", ""}) +
                                    RecordOf({"Harbour", "555-0102", "9600", "Ola Oakley", "PCBOARD", "", ""}) +
                                    RecordOf({"Pine Ridge", "555-0103", "2400", "Kari", "WWIV", "", "telnet pine.example.org"}) +
                                    RecordOf({"Fjord", "555-0104", "2400", "Nils", "OPUS", "", "Acorns, not OAK trees"}) +
                                    RecordOf({"Birch", "555-0105", "1200", "Eva", "OAKNET", "", ""}));
    ASSERT_EQ(RunTool({"--export", "--html", "boards.html"}, folder.path()).status, 0);
    // Chromium gets a profile inside the temporary folder, so the run neither reads nor changes
    // the profile of whoever runs the tests.
    fs::create_directory(folder / "profile");
    std::vector<std::string> arguments{"--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                                       "--disable-background-networking", "--disable-component-update", "--disable-sync",
                                       "--user-data-dir=" + (folder / "profile").string()};
    // As root Chromium starts only without its sandbox.
    if (::geteuid() == 0) arguments.push_back("--no-sandbox");
    struct Case {
        std::string fragment;
        std::vector<std::string> shown;
    };
    // The %20 has to be decoded to a blank before matching, or "oak hollow" would find nothing.
    // The last case has no filter and expects all five boards in file order.
    const Case cases[] = {
        {"#q=oak", {"Oak Hollow", "Harbour", "Fjord", "Birch"}},
        {"#q=oak%20hollow", {"Oak Hollow"}},
        {"#q=pine.example", {"Pine Ridge"}},
        {"", {"Oak Hollow", "Harbour", "Pine Ridge", "Fjord", "Birch"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        // A fresh copy for each case, because the address is added at the end and must not pile up
        // from one case to the next.
        std::vector<std::string> line = arguments;
        // --dump-dom prints the document as it stands after loading, with the script's changes in
        // it, where the file itself would show no filtering. The fragment goes on after the path,
        // so it is not part of the file's name.
        line.insert(line.end(), {"--dump-dom", "file://" + (folder / "boards.html").string() + c.fragment});
        ToolOptions options;
        options.program = chromium;
        options.environment["HOME"] = (folder / "profile").string();
        // DoorTool is used directly so that the wait can be given a limit of its own, two minutes,
        // for a browser that may start slowly.
        DoorTool browser(line, folder.path(), options);
        ToolRun run = browser.finish(std::chrono::minutes(2));
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(BoardsShownIn(run.output), c.shown) << run.output;
        // Without a filter all five boards would show even if the script were blocked, so the list
        // alone proves nothing in that case. This looks for the mark that the script leaves in the
        // document.
        EXPECT_NE(run.output.find("<div id=\"tools\"><label"), std::string::npos) << "the script did not run";
        // The page's own count has to agree with the rows, as "4 of 5 shown" for oak.
        EXPECT_NE(run.output.find(std::to_string(c.shown.size()) + " of 5 shown"), std::string::npos) << run.output;
    }
}

TEST(HtmlPage, AnEmptyDirectoryIsAPageToo) {
    TemporaryDirectory folder;
    // There is not even a NORVIKA.DAT in the folder, and the export still succeeds.
    ToolRun run = RunTool({"--export", "--html", "boards.html"}, folder.path());
    ASSERT_EQ(run.status, 0) << Described(run);
    // HeadOf is not used because an empty page has no filter, caption or columns, just a sentence
    // in their place.
    EXPECT_EQ(ParsedPage(folder / "boards.html"),
              "title BBS listing\nh1 BBS listing\np 0 boards, written TIME\np No boards are listed yet.\n");
}

TEST(HtmlPage, IsNeverWrittenOverTheDoorsOwnFilesAndNothingIsWrittenThen) {
    struct Case {
        std::string html;
        std::vector<std::string> arguments;  // after --export
        std::string says;
    };
    // Which names are refused depends on the configuration given: DOOR.SYS and plain.txt are
    // protected because node1.cfg names them. plain.txt does not exist in the folder, so a check
    // of existing files alone would let it through. The hard link, on the other hand, has a name
    // unlike the log's and can be recognised only as the same file.
    const Case cases[] = {
        {"NORVIKA.DAT", {}, "NORVIKA.DAT is the directory file"},
        {"NORVIKA.BBS", {}, "NORVIKA.BBS is the plain bulletin"},
        {"NORVIKA.SCR", {}, "NORVIKA.SCR is the ANSI bulletin"},
        {"node1.cfg", {"node1.cfg"}, "node1.cfg is the configuration file"},
        {"DOOR.SYS", {"node1.cfg"}, "DOOR.SYS is the drop file"},
        {"plain.txt", {"node1.cfg"}, "plain.txt is the plain bulletin"},
        // The error log, by any path, link or case of its name.
        {"door.ERR", {}, "door.ERR is the error log door.ERR"},
        {"DOOR.err", {}, "DOOR.err is the error log door.ERR"},
        {"web/../Door.Err", {}, "Door.Err is the error log door.ERR"},
        {"log.hard", {}, "log.hard is the error log door.ERR"},
        {"log.link", {"node1.cfg"}, "log.link is the error log door.ERR"},
        {"", {}, "\"\" is not a file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        TemporaryDirectory folder;
        folder.write("NORVIKA.DAT", NumberedRecords(3));
        // "old" is a marker: an export that got as far as writing would replace it.
        folder.write("NORVIKA.BBS", "old");
        folder.write("NORVIKA.SCR", "old");
        folder.write("DOOR.SYS", "COM1:\r\n");
        folder.write("node1.cfg", "Home\r\n\r\n\r\nDOOR.SYS\r\nGAP\r\nplain.txt\r\nansi.txt\r\nNONE\r\n");
        folder.write("door.ERR", "an earlier failure\r\n");
        std::filesystem::create_hard_link(folder.path() / "door.ERR", folder.path() / "log.hard");
        // The target of the link is relative, so it is resolved from the folder the link lies in.
        std::filesystem::create_symlink("door.ERR", folder.path() / "log.link");
        std::filesystem::create_directory(folder.path() / "web");
        std::vector<std::string> arguments{"--export"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        arguments.insert(arguments.end(), {"--html", c.html});
        // Taken after the whole setup and before the run, so any file created or removed by the
        // tool shows as a difference.
        std::vector<std::string> before = folder.files();
        ToolRun run = RunTool(arguments, folder.path());
        // A refused name ends with status 1, not with the 2 of a misused command line, and this
        // goes for the empty name too.
        EXPECT_EQ(run.status, 1) << Described(run);
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
        EXPECT_EQ(folder.files(), before);
        EXPECT_EQ(folder.read("NORVIKA.BBS"), "old");
        EXPECT_EQ(folder.read("NORVIKA.DAT"), NumberedRecords(3));
        // The refusal itself must not be added to the error log either, so the log is compared
        // whole.
        EXPECT_EQ(folder.read("door.ERR"), "an earlier failure\r\n");
    }
}

// The page is written with the bulletins; a page that cannot be written leaves them written all the same.
TEST(HtmlPage, APageThatCannotBeWrittenLeavesTheBulletinsWritten) {
    struct Case {
        std::string html;
        std::string says;
    };
    const Case cases[] = {
        {"missing/boards.html", "missing/boards.html: No such file or directory;"},  // its folder is missing
        {"web", "web: Is a directory;"},                                             // a folder
    };
    // The second case needs the web folder to exist and the first needs "missing" not to, so one
    // setup serves both.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        TemporaryDirectory folder;
        folder.write("NORVIKA.DAT", NumberedRecords(3));
        folder.write("NORVIKA.BBS", "old");
        folder.write("NORVIKA.SCR", "old");
        fs::create_directory(folder / "web");
        ToolRun run = RunTool({"--export", "--html", c.html}, folder.path());
        EXPECT_EQ(run.status, 1) << Described(run);
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
        // The message has to say which half of the work was done, since status 1 alone would
        // suggest that the bulletins are old.
        EXPECT_NE(run.errors.find("; the bulletins are written, the web page is not"), std::string::npos) << run.errors;
        EXPECT_NE(run.output.find("with 3 entries.\n"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Wrote the web page"), std::string::npos) << run.output;
        // Board 3 is the last record, so finding it shows that "old" was replaced by a bulletin
        // that reaches the end of the list.
        EXPECT_NE(folder.read("NORVIKA.BBS").find("Board 3"), std::string::npos);
        EXPECT_NE(folder.read("NORVIKA.SCR").find("Board 3"), std::string::npos);
        // A failed page must not leave a half-finished temporary file in the folder.
        for (const std::string& file : folder.files()) EXPECT_EQ(file.find(".tmp"), std::string::npos) << file;
    }
}

TEST(HtmlPage, TheConfigurationsHtmlLineNamesThePageThatExportWrites) {
    TemporaryDirectory folder;
    folder.write("NORVIKA.DAT", NumberedRecords(2));
    // The HTML= line comes after the eight fixed lines of the configuration and stands for --html
    // when the command line has none.
    folder.write("node1.cfg", "Home\r\n\r\n\r\nDOOR.SYS\r\nGAP\r\nplain.txt\r\nansi.txt\r\nNONE\r\nHTML=site.html\r\n");
    ToolRun run = RunTool({"--export", "node1.cfg"}, folder.path());
    ASSERT_EQ(run.status, 0) << Described(run);
    EXPECT_EQ(ParsedPage(folder / "site.html"),
              HeadOf("Home", "2 boards") +
                  RowOf({"Board 1", "", "WILDCAT", "24 HRS", "Sysop 1", "201-555-0100", "2400", ""}) +
                  RowOf({"Board 2", "", "WILDCAT", "24 HRS", "Sysop 2", "202-555-0100", "2400", ""}));
    // A page named on the command line is accepted beside the configuration's HTML= line and is
    // written under its own name.
    ToolRun named = RunTool({"--export", "node1.cfg", "--html", "other.html"}, folder.path());
    ASSERT_EQ(named.status, 0) << Described(named);
    EXPECT_TRUE(fs::exists(folder / "other.html"));
}

TEST(HtmlPage, ListJsonGivesTheTelnetAddressOfTheNotes) {
    TemporaryDirectory folder;
    // The three notes are an address in mixed case after a label, no address at all, and one with
    // a user before the host.
    folder.write("NORVIKA.DAT", RecordOf({"Harbor", "", "", "", "", "", "Telnet: Harbor.Example.org:2323"}) +
                                    RecordOf({"Oak", "", "", "", "", "", "no address"}) +
                                    RecordOf({"Pine", "", "", "", "", "", "telnet://user@f.org:2323"}));
    ToolRun run = RunTool({"--list", "--json"}, folder.path());
    ASSERT_EQ(run.status, 0) << Described(run);
    EXPECT_NE(run.output.find("\"notes\": \"Telnet: Harbor.Example.org:2323\", \"telnet\": \"harbor.example.org:2323\", \"shown\": true}"),
              std::string::npos)
        << run.output;
    // Notes and shown are matched side by side, which proves that the telnet member is left out
    // when there is no address, not written empty.
    EXPECT_NE(run.output.find("\"notes\": \"no address\", \"shown\": true}"), std::string::npos) << run.output;
    // A user before the host is no part of the address; the web page's link carries it.
    EXPECT_NE(run.output.find("\"notes\": \"telnet://user@f.org:2323\", \"telnet\": \"f.org:2323\", \"shown\": true}"),
              std::string::npos)
        << run.output;
    ToolRun page = RunTool({"--export", "--html", "boards.html"}, folder.path());
    ASSERT_EQ(page.status, 0) << Described(page);
    std::string html = folder.read("boards.html");
    // The link keeps user@ so that it still opens as the notes gave it, while its text is the bare
    // address that the listing gives.
    EXPECT_NE(html.find("<a href=\"telnet://user@f.org:2323\">f.org:2323</a>"), std::string::npos) << html;
}

}  // namespace
}  // namespace e2e
