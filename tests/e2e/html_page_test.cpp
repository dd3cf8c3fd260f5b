// The directory's web page as --export --html writes it, read back by a strict HTML5 parser
// (html5lib, tests/e2e/html5_check.py): well-formed, every entry calls show, every field's text as
// text (a field holding <script> stays text), telnet addresses as links; never over the door's files.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/directory_records.h"
#include "e2e/door_tool.h"
#include "e2e/temporary_directory.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// What the parser saw of the page: its errors, or each article's paragraphs and links.
std::string ParsedPage(const fs::path& page) {
    // Debian's python3-html5lib is the system Python's (make test-deps installs it).
    std::string command = std::string("/usr/bin/python3 '") + DOOR_HTML5_CHECK + "' '" + page.string() + "' 2>&1";
    std::string seen;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "cannot run " + command;
    char piece[4096];
    while (std::size_t got = std::fread(piece, 1, sizeof piece, pipe)) seen.append(piece, got);
    int status = ::pclose(pipe);
    if (status != 0) seen += "\n(the check failed with status " + std::to_string(status) + ")";
    return seen;
}

std::string ArticleOf(const std::string& name, const std::string& phone, const std::string& sysop, const std::string& notes) {
    return "article\n  BBS: " + name + "    PHONE: " + phone + "    BAUD: 2400\n  SYSOP: " + sysop +
           "    TYPE: WILDCAT    HOURS: 24 HRS\n  NOTES: " + notes + "\n";
}

TEST(HtmlPage, IsStrictHtml5WithEveryEntryCallsShowAndEveryFieldAsText) {
    TemporaryDirectory folder;
    std::string records;
    std::string expected;
    for (int k = 1; k <= 21; ++k) {
        std::string name = "Board " + std::to_string(k);
        std::string phone = std::to_string(200 + k) + "-555-0100";
        std::string sysop = "Sysop " + std::to_string(k);
        std::string notes;
        std::string seen;
        if (k == 2) {
            name = "<script>alert(1)</script>";
            notes = "a & b \"quoted\" 'single' </p><b>";
            seen = notes;
        } else if (k == 3) {
            sysop = "Jos\x82 \x01";  // code page 437: e acute and the PC's smiling face
            notes = "telnet light.example.org:2323 nightly";
            seen = notes + "\n  link telnet://light.example.org:2323 light.example.org:2323";
        } else if (k == 17) {
            notes = "TELNET://Bbs.Example.ORG";
            seen = notes + "\n  link telnet://bbs.example.org TELNET://Bbs.Example.ORG";
        }
        records += RecordOf({name, phone, "2400", sysop, "WILDCAT", "24 HRS", notes});
        if (k <= 20)
            expected += ArticleOf(name, phone, k == 3 ? "Jos\xC3\xA9 \xE2\x98\xBA" : sysop, seen);
    }
    folder.write("NORVIKA.DAT", records);
    ToolOptions options;
    options.environment["NORVIKA_CAPACITY"] = "20";
    ToolRun run = RunTool({"--export", "--html", "web/boards.html"}, folder.path(), [&] {
        fs::create_directory(folder / "web");
        return options;
    }());
    ASSERT_EQ(run.status, 0) << Described(run);
    EXPECT_NE(run.output.find("Wrote the web page " + fs::canonical(folder.path()).string() + "/web/boards.html with 20 entries.\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(ParsedPage(folder / "web/boards.html"), expected);
    EXPECT_EQ(folder.files(), (std::vector<std::string>{"NORVIKA.BBS", "NORVIKA.DAT", "NORVIKA.SCR", "web/boards.html"}));
}

// The width the page's style gives an entry in characters (the max-width of its article rule, in
// ch); 0 when it gives none in characters.
int ArticleWidthIn(const std::string& page) {
    std::size_t rule = page.find("article {");
    if (rule == std::string::npos) return 0;
    std::size_t end = page.find('}', rule);
    std::size_t width = page.find("max-width: ", rule);
    if (width == std::string::npos || width > end) return 0;
    std::size_t digits = width + 11;
    std::size_t unit = page.find_first_not_of("0123456789", digits);
    if (unit == digits || page.compare(unit, 2, "ch") != 0) return 0;
    return std::stoi(page.substr(digits, unit - digits));
}

TEST(HtmlPage, AnEntryWithEveryFieldFullKeepsEachOfItsLinesOnOneLine) {
    TemporaryDirectory folder;
    folder.write("NORVIKA.DAT", RecordOf({std::string(30, 'N'), std::string(12, '5'), "9600", std::string(30, 'S'),
                                          std::string(10, 'T'), std::string(10, 'H'), std::string(70, 'x')}));
    ToolRun run = RunTool({"--export", "--html", "boards.html"}, folder.path());
    ASSERT_EQ(run.status, 0) << Described(run);
    std::string page = folder.read("boards.html");
    // The longest of the three lines, as the ANSI bulletin's 80-column screen shows it.
    std::size_t longest = std::string("SYSOP: " + std::string(30, 'S') + "    TYPE: " + std::string(10, 'T') +
                                      "    HOURS: " + std::string(10, 'H'))
                              .size();
    ASSERT_EQ(longest, 78u);
    EXPECT_GE(ArticleWidthIn(page), static_cast<int>(longest)) << page.substr(0, page.find("</style>"));
}

TEST(HtmlPage, AnEmptyDirectoryIsAPageToo) {
    TemporaryDirectory folder;
    ToolRun run = RunTool({"--export", "--html", "boards.html"}, folder.path());
    ASSERT_EQ(run.status, 0) << Described(run);
    EXPECT_EQ(ParsedPage(folder / "boards.html"), "\n");
}

TEST(HtmlPage, IsNeverWrittenOverTheDoorsOwnFilesAndNothingIsWrittenThen) {
    struct Case {
        std::string html;
        std::vector<std::string> arguments;  // after --export
        std::string says;
    };
    const Case cases[] = {
        {"NORVIKA.DAT", {}, "NORVIKA.DAT is the directory file"},
        {"NORVIKA.BBS", {}, "NORVIKA.BBS is the plain bulletin"},
        {"NORVIKA.SCR", {}, "NORVIKA.SCR is the ANSI bulletin"},
        {"node1.cfg", {"node1.cfg"}, "node1.cfg is the configuration file"},
        {"DOOR.SYS", {"node1.cfg"}, "DOOR.SYS is the drop file"},
        {"plain.txt", {"node1.cfg"}, "plain.txt is the plain bulletin"},
        {"", {}, "\"\" is not a file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        TemporaryDirectory folder;
        folder.write("NORVIKA.DAT", NumberedRecords(3));
        folder.write("NORVIKA.BBS", "old");
        folder.write("NORVIKA.SCR", "old");
        folder.write("DOOR.SYS", "COM1:\r\n");
        folder.write("node1.cfg", "Home\r\n\r\n\r\nDOOR.SYS\r\nGAP\r\nplain.txt\r\nansi.txt\r\nNONE\r\n");
        std::vector<std::string> arguments{"--export"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        arguments.insert(arguments.end(), {"--html", c.html});
        std::vector<std::string> before = folder.files();
        ToolRun run = RunTool(arguments, folder.path());
        EXPECT_EQ(run.status, 1) << Described(run);
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
        EXPECT_EQ(folder.files(), before);
        EXPECT_EQ(folder.read("NORVIKA.BBS"), "old");
        EXPECT_EQ(folder.read("NORVIKA.DAT"), NumberedRecords(3));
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
        EXPECT_NE(run.errors.find("; the bulletins are written, the web page is not"), std::string::npos) << run.errors;
        EXPECT_NE(run.output.find("with 3 entries.\n"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Wrote the web page"), std::string::npos) << run.output;
        EXPECT_NE(folder.read("NORVIKA.BBS").find("Board 3"), std::string::npos);
        EXPECT_NE(folder.read("NORVIKA.SCR").find("Board 3"), std::string::npos);
        for (const std::string& file : folder.files()) EXPECT_EQ(file.find(".tmp"), std::string::npos) << file;
    }
}

TEST(HtmlPage, TheConfigurationsHtmlLineNamesThePageThatExportWrites) {
    TemporaryDirectory folder;
    folder.write("NORVIKA.DAT", NumberedRecords(2));
    folder.write("node1.cfg", "Home\r\n\r\n\r\nDOOR.SYS\r\nGAP\r\nplain.txt\r\nansi.txt\r\nNONE\r\nHTML=site.html\r\n");
    ToolRun run = RunTool({"--export", "node1.cfg"}, folder.path());
    ASSERT_EQ(run.status, 0) << Described(run);
    EXPECT_EQ(ParsedPage(folder / "site.html"),
              ArticleOf("Board 1", "201-555-0100", "Sysop 1", "") + ArticleOf("Board 2", "202-555-0100", "Sysop 2", ""));
    ToolRun named = RunTool({"--export", "node1.cfg", "--html", "other.html"}, folder.path());
    ASSERT_EQ(named.status, 0) << Described(named);
    EXPECT_TRUE(fs::exists(folder / "other.html"));
}

TEST(HtmlPage, ListJsonGivesTheTelnetAddressOfTheNotes) {
    TemporaryDirectory folder;
    folder.write("NORVIKA.DAT", RecordOf({"Harbor", "", "", "", "", "", "Telnet: Harbor.Example.org:2323"}) +
                                    RecordOf({"Oak", "", "", "", "", "", "no address"}));
    ToolRun run = RunTool({"--list", "--json"}, folder.path());
    ASSERT_EQ(run.status, 0) << Described(run);
    EXPECT_NE(run.output.find("\"notes\": \"Telnet: Harbor.Example.org:2323\", \"telnet\": \"harbor.example.org:2323\", \"shown\": true}"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("\"notes\": \"no address\", \"shown\": true}"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace e2e
