// The directory's telnet boards as a SyncTERM dialing directory: --export --syncterm and the
// configuration's SYNCTERM= line write it; --import takes one back, with the usual duplicate rules.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/directory_records.h"
#include "e2e/door_tool.h"
#include "e2e/temporary_directory.h"

namespace e2e {
namespace {

// Runs the tool with --export, --import and --list in temporary folders and checks its exit
// status, its messages and the files it leaves. The four records below feed the tests: the first
// export writes them as a list, the import starts from the first two, and the round trip carries
// an exported list into an empty folder. They cover a telnet address with a port, a board without
// one, a host name inside a sentence with a CP437 letter in the board's name, and a name that
// repeats another in lower case.
const std::string kBoards =
    RecordOf({"Harbor Lights", "212-555-0147", "9600", "Ann", "WILDCAT", "24 HRS", "telnet://harbor.example.org:2323"}) +
    RecordOf({"Oak Tree", "718-555-0100", "2400", "Pat", "OPUS", "", "dial only"}) +
    RecordOf({"Caf\x82 [Night]", "", "", "", "", "22-06", "Call caf.example.org nightly"}) +
    RecordOf({"harbor lights", "", "", "", "", "", "telnet://10.0.0.7"});

// What follows the list's opening comment (its second line tells when it was written).
std::string SectionsOf(const std::string& list) {
    // The newline in the pattern ties the bracket to the start of a line, so a bracket within the
    // opening comment does not count; first + 1 then drops that newline. A list without sections
    // gives an empty string.
    std::size_t first = list.find("\n[");
    return first == std::string::npos ? "" : list.substr(first + 1);
}

TEST(SyncTermList, ExportWritesEachTelnetBoardAsASectionOfItsOwn) {
    TemporaryDirectory folder;
    folder.write("NORVIKA.DAT", kBoards);
    ToolRun run = RunTool({"--export", "--syncterm", "boards.lst"}, folder.path());
    ASSERT_EQ(run.status, 0) << Described(run);
    EXPECT_NE(run.output.find("Wrote the SyncTERM dialing directory "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("boards.lst with 3 telnet boards.\n"), std::string::npos) << run.output;
    std::string list = folder.read("boards.lst");
    // The comparison stops at "written 20" because the rest of that line changes with the time of
    // writing.
    EXPECT_TRUE(list.starts_with("; The telnet boards of this BBS's directory as a SyncTERM dialing directory,\n; written 20"))
        << list;
    // Oak Tree is left out, as its notes hold no telnet address. Brackets in a name become
    // parentheses, since they delimit the section heading, and byte 82 becomes the UTF-8 é. The
    // second harbor lights gets " (2)" although its case differs. An address without a port gets
    // 23, and the comment keeps the notes without the address: "Call caf.example.org nightly"
    // leaves "Call nightly".
    EXPECT_EQ(SectionsOf(list),
              "[Harbor Lights]\n\tConnectionType=Telnet\n\tAddress=harbor.example.org\n\tPort=2323\n"
              "\tComment=WILDCAT; sysop Ann; hours 24 HRS\n\n"
              "[Caf\xC3\xA9 (Night)]\n\tConnectionType=Telnet\n\tAddress=caf.example.org\n\tPort=23\n"
              "\tComment=hours 22-06; Call nightly\n\n"
              "[harbor lights (2)]\n\tConnectionType=Telnet\n\tAddress=10.0.0.7\n\tPort=23\n");
    EXPECT_EQ(folder.read("NORVIKA.DAT"), kBoards);

    // The configuration's SYNCTERM= line names it as well; never over a file in use.
    folder.write("node1.cfg", "Home\r\n\r\n\r\nDOOR.SYS\r\nGAP\r\nplain.txt\r\nansi.txt\r\nNONE\r\nSYNCTERM=site.lst\r\n");
    ToolRun configured = RunTool({"--export", "node1.cfg"}, folder.path());
    ASSERT_EQ(configured.status, 0) << Described(configured);
    EXPECT_EQ(SectionsOf(folder.read("site.lst")), SectionsOf(list));
    // plain.txt is already named in node1.cfg, so the command line may not choose it either. This
    // refusal exits with 1, while --syncterm without a file name exits with 2.
    ToolRun refused = RunTool({"--export", "node1.cfg", "--syncterm", "plain.txt"}, folder.path());
    EXPECT_EQ(refused.status, 1) << Described(refused);
    EXPECT_NE(refused.errors.find("plain bulletin"), std::string::npos) << refused.errors;
    ToolRun bare = RunTool({"--export", "--syncterm"}, folder.path());
    EXPECT_EQ(bare.status, 2) << Described(bare);
}

TEST(SyncTermList, ImportTakesTheTelnetEntriesOfADialingDirectory) {
    TemporaryDirectory folder;
    // Keeps the first two records of 166 bytes each, so the first board added becomes entry 3.
    folder.write("NORVIKA.DAT", kBoards.substr(0, 2 * 166));
    folder.write("syncterm.lst",
                 "\xEF\xBB\xBF; my dialing directory\r\n"
                 "[Lighthouse]\r\n\tConnectionType=Telnet\r\n\tAddress=Light.Example.org\r\n\tPort=6400\r\n"
                 "\tComment=doors and art\r\n\tScreenMode=80x25\r\n"
                 "[Secure]\r\nConnectionType=SSH\r\nAddress=ssh.example.org\r\nPort=22\r\n"
                 "[Harbor Again]\r\nAddress=HARBOR.example.org:2323\r\n"
                 "[No Address]\r\nConnectionType=Telnet\r\n"
                 "[Bad Port]\r\nAddress=bad.example.org\r\nPort=70000\r\n"
                 "[Six]\r\nAddress=::1\r\n"
                 "[Lighthouse]\r\nAddress=light.example.org\r\nPort=6400\r\n"
                 "[Plain]\r\naddress=plain.example.org\r\nport=23\r\n");
    ToolRun run = RunTool({"--import", "syncterm.lst"}, folder.path());
    ASSERT_EQ(run.status, 0) << Described(run);
    EXPECT_NE(run.output.find("(a SyncTERM dialing directory, 8 entries)"), std::string::npos) << run.output;
    // "list entry" counts sections in the imported list, while plain "entry" is a number in the
    // directory. Harbor Again has no ConnectionType= and still gets as far as the duplicate check,
    // so a missing type passes as telnet.
    const char* const said[] = {
        "  add  Lighthouse as entry 3\n",
        "  skip list entry 2, Secure: its connection is SSH, not telnet\n",
        "  skip Harbor Again: entry 1 is the same board (the same telnet address)\n",
        "  skip list entry 4, No Address: it has no address\n",
        "  skip list entry 5, Bad Port: its Port= is not a port number\n",
        "  skip list entry 6, Six: its address ::1 is not a host name or IPv4 address the notes can hold\n",
        "  skip Lighthouse: the list had the same board before (the same name)\n",
        "  add  Plain as entry 4\n",
        "Added 2 entries; skipped 6.\n",
    };
    for (const char* line : said) EXPECT_NE(run.output.find(line), std::string::npos) << line << run.output;
    // The old records stay byte for byte. The host is stored in lower case, port 6400 is kept but
    // 23 is dropped, and the list's comment follows the address in the notes.
    EXPECT_EQ(folder.read("NORVIKA.DAT"), kBoards.substr(0, 2 * 166) +
                                              RecordOf({"Lighthouse", "", "", "", "", "", "telnet://light.example.org:6400 doors and art"}) +
                                              RecordOf({"Plain", "", "", "", "", "", "telnet://plain.example.org"}));
}

TEST(SyncTermList, AnExportedListImportsIntoAnEmptyDirectoryAsTheSameBoards) {
    TemporaryDirectory here;
    here.write("NORVIKA.DAT", kBoards);
    ASSERT_EQ(RunTool({"--export", "--syncterm", "boards.lst"}, here.path()).status, 0);
    TemporaryDirectory there;
    // The list lies in the other folder, hence its full path; this folder has no NORVIKA.DAT
    // before the import.
    ToolRun run = RunTool({"--import", (here / "boards.lst").string()}, there.path());
    ASSERT_EQ(run.status, 0) << Described(run);
    EXPECT_NE(run.output.find("Added 3 entries; skipped 0.\n"), std::string::npos) << run.output;
    ToolRun json = RunTool({"--list", "--json"}, there.path());
    for (const char* address : {"\"telnet\": \"harbor.example.org:2323\"", "\"telnet\": \"caf.example.org\"",
                                "\"telnet\": \"10.0.0.7\""})
        EXPECT_NE(json.output.find(address), std::string::npos) << address << json.output;
    // A JSON array that opens on a line of its own is JSON still.
    TemporaryDirectory again;
    again.write("list.json", "[\n  {\"name\": \"Json Board\"}\n]\n");
    ToolRun fromJson = RunTool({"--import", "list.json"}, again.path());
    ASSERT_EQ(fromJson.status, 0) << Described(fromJson);
    EXPECT_NE(fromJson.output.find("(JSON, 1 entry)"), std::string::npos) << fromJson.output;
}

}  // namespace
}  // namespace e2e
