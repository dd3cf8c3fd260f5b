// The web page's options as the directory's other writers give them: a dialing directory beside
// the page and what was last seen of each board, here hand-made; read back by the same strict
// HTML5 check as the exported page (tests/e2e/html5_check.py).
#include "directory/html_page.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temporary_directory.h"

namespace {

using directory::DirectoryEntry;
using directory::Field;
using directory::PageOptions;
using directory::SeenMark;
using directory::SeenState;

// Fields that are not set here show as empty columns on the page, which is why the expected rows
// have no software, hours or sysop.
DirectoryEntry EntryOf(const std::string& name, const std::string& notes) {
    DirectoryEntry entry;
    directory::SetField(entry, Field::bbsName, name);
    directory::SetField(entry, Field::notes, notes);
    return entry;
}

// What the strict check saw of the page.
std::string Checked(const std::string& page) {
    testing_support::TemporaryDirectory folder;
    folder.write("page.html", page);
    // The single quotes keep blanks in either path from splitting the command. Error output is
    // joined to the normal output, so a failing check explains itself in the comparison.
    std::string command = std::string("/usr/bin/python3 '") + NORVIKA_SOURCE_DIR + "/tests/e2e/html5_check.py' '" +
                          (folder / "page.html").string() + "' 2>&1";
    std::string seen;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "cannot run " + command;
    char piece[4096];
    while (std::size_t got = std::fread(piece, 1, sizeof piece, pipe)) seen.append(piece, got);
    // A non-zero exit adds a line that no expected text contains, so the exact comparisons fail
    // even if the check printed everything else as expected.
    if (::pclose(pipe) != 0) seen += "\n(the check failed)";
    return seen;
}

// The notes give the address in each form the page must know: host with port, telnet URL, bare
// host, and none at all.
const std::vector<DirectoryEntry> kBoards{EntryOf("Oak", "oak.example.org:2323"), EntryOf("Pine", "telnet://pine.example.org"),
                                          EntryOf("Elm", "elm.example.net"), EntryOf("Ash", "dial-up only")};

TEST(HtmlPageOptions, SeenStatesGiveEachBoardItsMarkAndThePageItsAnsweringFilter) {
    PageOptions options;
    options.title = "Home";
    options.written = "2027-01-03T19:06:22+01:00";
    // Fields come back padded with blanks to their full width, so four characters are compared:
    // Oak is found as Oak and one blank.
    options.seenOf = [](const DirectoryEntry& entry) -> std::optional<SeenMark> {
        std::string_view name = entry.field(Field::bbsName).substr(0, 4);
        if (name == "Oak ") return SeenMark{SeenState::answering, "answered 2027-01-03"};
        // The markup characters must be escaped in the page; the check prints them decoded, so the
        // expected row holds them as they are here.
        if (name == "Pine") return SeenMark{SeenState::notAnswering, "no answer since 2026-11-02 <&>"};
        if (name == "Elm ") return SeenMark{SeenState::neverTried, "never tried"};
        return std::nullopt;  // no address to try
    };
    std::string page = directory::HtmlPageOf(kBoards, options);
    // Builds what the check prints for one table row. An empty state leaves out the seen mark, and
    // an empty address leaves out the link line, as for Ash.
    auto row = [](const std::string& name, const std::string& telnet, const std::string& seenAs, const std::string& seen,
                  const std::string& notes) {
        std::string text = "row" + (seenAs.empty() ? "" : " seen=" + seenAs) + "\n  Name=" + name + "\n  Telnet=" + telnet +
                           "\n  Seen=" + seen + "\n  Software=\n  Hours=\n  Sysop=\n  Phone=\n  Baud=\n  Notes=" + notes + "\n";
        if (!telnet.empty()) text += "  link telnet://" + telnet + " " + telnet + "\n";
        return text;
    };
    // The three states appear as answering, silent and untried, and only the answering one has the
    // filled circle before its text. Ash, for which no mark was returned, has an empty Seen cell.
    EXPECT_EQ(Checked(page),
              "title Home\nh1 Home\np 4 boards, written TIME\nlabel Filter\nlabel  answering\n"
              "caption The boards and how to reach them\n"
              "columns Name | Telnet | Seen | Software | Hours | Sysop | Phone | Baud | Notes\n" +
                  row("Oak", "oak.example.org:2323", "answering", "\xE2\x97\x8F answered 2027-01-03", "oak.example.org:2323") +
                  row("Pine", "pine.example.org", "silent", "no answer since 2026-11-02 <&>", "telnet://pine.example.org") +
                  row("Elm", "elm.example.net", "untried", "never tried", "elm.example.net") +
                  row("Ash", "", "", "", "dial-up only"));
    EXPECT_NE(page.find("<input id=\"answering\" type=\"checkbox\">"), std::string::npos);
}

TEST(HtmlPageOptions, WithoutSeenStatesThereIsNoMarkNorAnsweringFilter) {
    // Default options hold no seenOf function, so the whole Seen column goes, and not just its
    // contents.
    std::string page = directory::HtmlPageOf(kBoards, PageOptions{});
    EXPECT_EQ(page.find("id=\"answering\""), std::string::npos);
    EXPECT_EQ(page.find("data-seen=\""), std::string::npos);
    EXPECT_EQ(page.find(">Seen</th>"), std::string::npos);
    EXPECT_EQ(page.find("class=\"mark\""), std::string::npos);
}

TEST(HtmlPageOptions, LinksTheDialingDirectoryOnlyWhenOneIsNamed) {
    struct Case {
        std::string dialingDirectory;
        std::string seen;  // the heading's paragraphs as the check prints them
    };
    const Case cases[] = {
        {"", "p 4 boards\n"},
        {"boards.lst", "p 4 boards\np link boards.lst Add these boards to your dialing directory\n"},
        {"lists/a&b.lst", "p 4 boards\np link lists/a&b.lst Add these boards to your dialing directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialingDirectory);
        PageOptions options;
        options.dialingDirectory = c.dialingDirectory;
        // No title is set here, so the page falls back on BBS listing, the heading searched for
        // next.
        std::string checked = Checked(directory::HtmlPageOf(kBoards, options));
        std::size_t from = checked.find("h1 BBS listing\n");
        std::size_t to = checked.find("label Filter\n");
        // Both positions must be found before they are used: adding to npos would wrap round to a
        // small offset and compare the wrong text.
        ASSERT_NE(from, std::string::npos) << checked;
        ASSERT_NE(to, std::string::npos) << checked;
        from += std::string("h1 BBS listing\n").size();
        // What lies between the heading and the filter's label is exactly the paragraphs, so an
        // unexpected extra one fails too.
        EXPECT_EQ(checked.substr(from, to - from), c.seen);
    }
}

TEST(HtmlPageOptions, WrittenAtIsIso8601WithTheOffsetFromUtc) {
    struct Case {
        int offset;
        std::string text;
    };
    // Offsets are in minutes: -210 is 3 * 60 + 30 behind UTC and gives -03:30, and 345 is 5 * 60 +
    // 45 and gives +05:45. The clock time itself is not shifted.
    for (const Case& c : {Case{0, "2027-01-03T09:05:02+00:00"}, Case{60, "2027-01-03T09:05:02+01:00"},
                          Case{-210, "2027-01-03T09:05:02-03:30"}, Case{345, "2027-01-03T09:05:02+05:45"}}) {
        platform::LocalTime time{2027, 1, 3, 9, 5, 2, c.offset};
        EXPECT_EQ(directory::WrittenAt(time), c.text);
    }
}

}  // namespace
