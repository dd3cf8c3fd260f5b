// The keys of the terminals callers use today, typed into a board's notes between letters, on a
// serial line (a pty) and on a telnet socket a host hands over: the notes hold the letters, and
// the caller sees only their echo and the erases.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/call_files.h"
#include "e2e/caller_line.h"
#include "e2e/caller_title_screen.h"
#include "e2e/pty_terminal.h"
#include "e2e/socket_host.h"
#include "e2e/telnet_caller.h"
#include "e2e/temporary_directory.h"
#include "support/terminal_key_table.h"

namespace e2e {
namespace {

const std::string kWhite = "\x1b[1;37;40m";
const std::string kNotesRuler = "NOTES: [----:----[----:----[----:----[----:----]----:----]----:----]----:----]";
constexpr std::size_t kNotesOffset = 30 + 12 + 4 + 30 + 10 + 10;
constexpr std::size_t kNotesWidth = 70;

// What the caller types into the notes, write by write, and what should come of it.
struct Typing {
    std::vector<std::string> writes;
    std::vector<std::size_t> echoedAfter;  // how much of the echo each write completes
    std::string stored;
    std::string echoed;
    std::string shown;  // the stored notes as the caller's terminal is sent them, when not as stored
};

Typing NotesTyping() {
    Typing t;
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::size_t next = 0;
    std::string write;
    auto letter = [&] {
        std::string l(1, letters[next++ % letters.size()]);
        write += l;
        t.stored += l;
        t.echoed += l;
    };
    write += "\x7f";  // an erase at the empty field: nothing is sent
    letter();
    for (const testing_support::TerminalKey& key : testing_support::KeysWithoutText()) {
        write += key.bytes;
        letter();
    }
    for (const testing_support::TerminalKey& key : testing_support::EraseKeys()) {
        write += "#" + key.bytes;
        t.echoed += "#\b \b";
        letter();
    }
    // A key split across two writes, then an ESC alone at the end of a write, then ESC d.
    write += "\x1b[1;";
    t.writes.push_back(write);
    t.echoedAfter.push_back(t.echoed.size());
    write = "5C";
    letter();
    write += "\x1b";
    t.writes.push_back(write);
    t.echoedAfter.push_back(t.echoed.size());
    write = "d";
    t.stored += "d";
    t.echoed += "d";
    letter();
    t.writes.push_back(write);
    t.echoedAfter.push_back(t.echoed.size());
    return t;
}

// A caller on either line, as the test drives it.
struct CallerEnd {
    std::function<void(const std::string&)> send;
    std::function<const std::string&()> received;
    std::function<bool(const std::function<bool()>&)> waitFor;
    std::string enter;
};

std::string Failure(const CallerEnd& caller) { return "caller received:\n" + Visible(caller.received()); }

// Waits for `text` after `mark`, and moves the mark past it.
bool Expect(const CallerEnd& caller, std::size_t& mark, const std::string& text) {
    caller.waitFor([&] { return caller.received().find(text, mark) != std::string::npos; });
    std::size_t at = caller.received().find(text, mark);
    if (at == std::string::npos) return false;
    mark = at + text.size();
    return true;
}

// From the title to the main menu after the save; the notes as the door stored them are checked
// in NORVIKA.DAT by the caller of this.
void AddABoardWithKeysInItsNotes(const CallerEnd& caller, const Typing& typing) {
    std::size_t mark = 0;
    ASSERT_TRUE(Expect(caller, mark, kCallerPromptEnd)) << Failure(caller);
    caller.send(caller.enter);
    ASSERT_TRUE(Expect(caller, mark, "Enter Choice >>>")) << Failure(caller);
    caller.send("A" + caller.enter);
    ASSERT_TRUE(Expect(caller, mark, "(Y/N)")) << Failure(caller);
    caller.send("Y" + caller.enter);
    for (const char* ruler : {"BBS NAME: [", " PHONE NUMBER: ", "MAX BAUD RATE: [", "SYSOP NAME: [",
                                     "BBS TYPE: [", "HOURS: ["}) {
        ASSERT_TRUE(Expect(caller, mark, ruler)) << Failure(caller);
        caller.send("Keys" + caller.enter);
    }
    ASSERT_TRUE(Expect(caller, mark, kNotesRuler + "\r\n" + kWhite + std::string(8, ' ') + kWhite)) << Failure(caller);
    const std::size_t notesStart = mark;
    for (std::size_t i = 0; i < typing.writes.size(); ++i) {
        caller.send(typing.writes[i]);
        // Each write is read before the next is sent: its echo comes back first.
        ASSERT_TRUE(caller.waitFor([&] { return caller.received().size() >= notesStart + typing.echoedAfter[i]; }))
            << Failure(caller);
    }
    caller.send(caller.enter);
    ASSERT_TRUE(Expect(caller, mark, "Is this alright? (Y/n): ")) << Failure(caller);
    EXPECT_EQ(Visible(caller.received().substr(notesStart, typing.echoed.size() + 2)), Visible(typing.echoed + "\r\n"));
    const std::string& shown = typing.shown.empty() ? typing.stored : typing.shown;
    EXPECT_NE(caller.received().find("NOTES: " + kWhite + shown, notesStart), std::string::npos) << Failure(caller);
    caller.send("Y" + caller.enter);
    ASSERT_TRUE(Expect(caller, mark, "Enter Choice >>>")) << Failure(caller);
    caller.send("Q" + caller.enter);
    ASSERT_TRUE(Expect(caller, mark, "Now Returning to BBS")) << Failure(caller);
}

std::string StoredNotes(const std::string& directoryFile) {
    if (directoryFile.size() != 166) return "(NORVIKA.DAT holds " + std::to_string(directoryFile.size()) + " bytes)";
    return directoryFile.substr(kNotesOffset, kNotesWidth);
}

std::string Padded(const std::string& text) { return text + std::string(kNotesWidth - text.size(), ' '); }

// A DOOR.SYS call on a serial line (a pty as COM1), with the settings given beside it: the board
// added with the typing in its notes, and the notes as NORVIKA.DAT stores them.
void AddABoardOnASerialLine(const Typing& typing, const Environment& settings) {
    CallerLine line;
    TemporaryDirectory host;
    PtyTerminal door;
    door.alsoRead(line);
    host.write("DOOR.SYS", DoorSysFile({}));
    host.write("door.cfg", ConfigurationFile("Ember BBS", (host / "DOOR.SYS").string()));
    Environment environment = settings;
    environment["NORVIKA_COM1"] = line.devicePath();
    door.start({(host / "door.cfg").string()}, environment);
    CallerEnd caller{[&](const std::string& bytes) { line.send(bytes); },
                     [&]() -> const std::string& { return line.received(); },
                     [&](const std::function<bool()>& done) { return door.waitFor([&] { return done() || door.ended(); }); },
                     "\r"};
    AddABoardWithKeysInItsNotes(caller, typing);
    EXPECT_EQ(door.waitForExit(), 0) << Failure(caller);
    EXPECT_EQ(Visible(StoredNotes(door.directory().read("NORVIKA.DAT"))), Visible(Padded(typing.stored)));
}

TEST(CallersKeys, OnASerialLineLeaveOnlyTheLettersInTheNotes) {
    Typing typing = NotesTyping();
    ASSERT_LE(typing.stored.size(), kNotesWidth);
    AddABoardOnASerialLine(typing, {});
}

TEST(CallersKeys, OnATelnetSocketLeaveOnlyTheLettersInTheNotes) {
    Typing typing = NotesTyping();
    SocketHost host;
    TelnetCaller telnet(host.port());
    host.acceptCaller();
    Door32Call call;
    call.handle = std::to_string(host.callerDescriptor());
    host.start(Door32SysFile(call));
    CallerEnd caller{[&](const std::string& bytes) { telnet.send(bytes); },
                     [&]() -> const std::string& { return telnet.received(); },
                     [&](const std::function<bool()>& done) { return host.waitFor(telnet, [&] { return done() || host.ended(); }); },
                     std::string("\r\0", 2)};
    AddABoardWithKeysInItsNotes(caller, typing);
    EXPECT_EQ(host.waitForExit(telnet), 0) << Failure(caller);
    EXPECT_EQ(Visible(StoredNotes(host.directory().read("NORVIKA.DAT"))), Visible(Padded(typing.stored)));
}

// For a caller whose terminal speaks UTF-8 a typed house, U+2302, is code page 437's 127, the byte
// of the Delete key: a character typed never erases, so it is dropped, neither echoed nor stored,
// and the letters around it stay; a character code page 437 has beside it is stored as its byte.
TEST(CallersKeys, ForAUtf8CallerATypedHouseIsDroppedAndErasesNothing) {
    Typing typing;
    typing.writes = {"I\xe2\x8c\x82J\xc3\xa9"};  // I, the house, J, e acute
    typing.stored = "IJ\x82";
    typing.echoed = "IJ\xc3\xa9";
    typing.shown = typing.echoed;
    typing.echoedAfter = {typing.echoed.size()};
    AddABoardOnASerialLine(typing, {{"NORVIKA_CALLER_CHARSET", "utf-8"}});
}

}  // namespace
}  // namespace e2e
