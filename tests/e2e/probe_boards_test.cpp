// --probe as a sysop's cron job runs it, against boards on loopback: one that answers with telnet
// negotiation, one that accepts and says nothing, a port nobody listens on, a name that never
// resolves. Then what --list, --list --json and --remove --silent-for make of NORVIKA.SEEN.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ctime>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/directory_records.h"
#include "e2e/door_tool.h"
#include "e2e/parsed_page.h"
#include "e2e/pty_terminal.h"
#include "e2e/temporary_directory.h"

namespace e2e {
namespace {

// A socket bound to a free port of 127.0.0.1; listening when asked (the kernel then accepts
// connections whether or not anyone takes them), else bound only, so a connection is refused.
class LoopbackPort {
public:
    // The address keeps port 0 from its zero initialisation, so the kernel picks a free port at
    // bind() and getsockname() reads back which one. Two of these objects alive together therefore
    // never share a port.
    explicit LoopbackPort(bool listening) {
        descriptor_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // EXPECT rather than ASSERT: a fatal gtest assertion returns from its function, which a
        // constructor cannot do.
        EXPECT_EQ(::bind(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        socklen_t length = sizeof address;
        ::getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        if (listening) {
            EXPECT_EQ(::listen(descriptor_, 16), 0);
        }
    }
    ~LoopbackPort() { ::close(descriptor_); }
    LoopbackPort(const LoopbackPort&) = delete;
    LoopbackPort& operator=(const LoopbackPort&) = delete;

    int descriptor() const { return descriptor_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    // Held open for the object's whole life, in the refusing case too: the bound socket is what
    // keeps another program from taking the port and answering on it.
    int descriptor_ = -1;
    int port_ = 0;
};

// Written as char literals, so they go into char arrays and std::string initialiser lists without
// a narrowing conversion from 255 and its neighbours.
constexpr char kIac = '\xFF', kWill = '\xFB', kWont = '\xFC', kDo = '\xFD', kDont = '\xFE';

// A board that greets each caller as a telnet BBS does, asks for two options, and keeps what the
// caller sends until the caller hangs up.
class AnsweringBoard {
public:
    // The port listens before the thread starts, so a caller can connect as soon as the
    // constructor returns, even if serve() has not reached its first poll().
    AnsweringBoard() : port_(true), serving_([this] { serve(); }) {}
    // serve() looks at stop_ at least every 50 ms when nothing arrives, so the join is short. The
    // listening socket closes only after the join, when the members are destroyed, so the thread
    // never polls a closed port.
    ~AnsweringBoard() {
        stop_ = true;
        serving_.join();
    }
    std::string address() const { return port_.address(); }
    // Returns a copy made under the lock, because the serving thread may append to the string at
    // any moment.
    std::string received() {
        std::lock_guard<std::mutex> hold(lock_);
        return received_;
    }
    int callers() const { return callers_; }

private:
    // One thread serves everybody: each pass polls the listening socket and all open callers,
    // greets a newcomer, then reads from whoever has something to say. The list of callers is
    // local to it and needs no lock; only received_, callers_ and stop_ are shared with the test.
    void serve() {
        std::vector<int> callers;
        while (!stop_) {
            // Rebuilt on every pass, since callers come and go. Entry 0 is the listening socket,
            // and the callers start at entry 1.
            std::vector<pollfd> waits{{port_.descriptor(), POLLIN, 0}};
            for (int caller : callers) waits.push_back({caller, POLLIN, 0});
            // The 50 ms limit is what lets the loop notice stop_ while no one calls. A time-out
            // and a failed poll() are treated alike: look at stop_ and try again.
            if (::poll(waits.data(), waits.size(), 50) <= 0) continue;
            if (waits[0].revents & POLLIN) {
                int caller = ::accept4(port_.descriptor(), nullptr, nullptr, SOCK_CLOEXEC);
                if (caller >= 0) {
                    ++callers_;
                    // A char array without a closing NUL, so sizeof is exactly what goes out: 3
                    // bytes asking the caller to enable option 24, 3 offering option 1, 9 of text,
                    // 15 in all. MSG_NOSIGNAL on the send keeps a caller who has already left from
                    // ending the test with SIGPIPE.
                    const char greeting[] = {kIac, kDo, 24, kIac, kWill, 1, 'W', 'e', 'l', 'c', 'o', 'm', 'e', '\r', '\n'};
                    (void)::send(caller, greeting, sizeof greeting, MSG_NOSIGNAL);
                    // Joins the callers but not this pass's waits, so its first bytes are read on
                    // the next pass.
                    callers.push_back(caller);
                }
            }
            for (std::size_t w = 1; w < waits.size(); ++w) {
                // Any event counts, not just POLLIN: poll() also reports a hang-up or an error
                // unasked, and the recv() below then returns 0 or -1, which closes the caller.
                if (!waits[w].revents) continue;
                char bytes[256];
                ssize_t got = ::recv(waits[w].fd, bytes, sizeof bytes, 0);
                if (got > 0) {
                    std::lock_guard<std::mutex> hold(lock_);
                    received_.append(bytes, static_cast<std::size_t>(got));
                } else {
                    ::close(waits[w].fd);
                    // Erasing here is harmless to the loop, which walks waits and not callers.
                    // Without it the closed descriptor would be polled again on the next pass.
                    callers.erase(std::find(callers.begin(), callers.end(), waits[w].fd));
                }
            }
        }
        // Callers still connected when the test stops the board are closed here, as nothing else
        // owns their descriptors.
        for (int caller : callers) ::close(caller);
    }

    LoopbackPort port_;
    std::atomic<bool> stop_{false};
    std::atomic<int> callers_{0};
    std::mutex lock_;
    std::string received_;
    // Must stay the last member: members are initialised in the order declared, and the thread
    // uses all those above as soon as it starts.
    std::thread serving_;
};

// The text has a fixed width, is in UTC and runs from year to second, as in 2026-01-02T03:04:05Z,
// so comparing two of them as strings compares the times. The tests rely on that, and on the first
// 10 characters being the day.
std::string IsoTimeOf(std::time_t seconds) {
    std::tm utc {};
    ::gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// The words of the seen file's line for an address; empty when it has none.
std::vector<std::string> SeenLineOf(const std::string& seen, const std::string& address) {
    std::istringstream lines(seen);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string word; words >> word;) fields.push_back(word);
        // The whole first word has to match, so port 4000 is not taken for port 40001. The fields
        // that follow are the last try, the last answer ("-" for none) and the first try.
        if (!fields.empty() && fields[0] == address) return fields;
    }
    return {};
}

TEST(ProbeBoards, TriesEachAddressOnceAndNotesWhatItSawBesideTheDirectory) {
    AnsweringBoard answering;
    LoopbackPort silent(true);
    LoopbackPort refusing(false);
    // The top-level domain .invalid is reserved and has no names in it, so the lookup fails on any
    // network.
    const std::string nowhere = "board.nowhere.invalid:2323";
    const std::string records =
        RecordOf({"Answers", "", "", "", "", "", "telnet://" + answering.address()}) +
        RecordOf({"Says Nothing", "", "", "", "", "", silent.address() + " nightly"}) +
        RecordOf({"Refuses", "", "", "", "", "", "telnet://" + refusing.address()}) +
        RecordOf({"Nowhere", "", "", "", "", "", nowhere}) +
        RecordOf({"Answers Too", "", "", "", "", "", "also at " + answering.address()}) +
        RecordOf({"Dial Only", "555-0100", "", "", "", "", "modem only"});
    TemporaryDirectory folder;
    folder.write("NORVIKA.DAT", records);

    ToolRun before = RunTool({"--list"}, folder.path());
    ASSERT_EQ(before.status, 0) << Described(before);
    EXPECT_NE(before.output.find("   telnet://" + answering.address() + "\n   never tried\n"), std::string::npos)
        << before.output;

    // Taken on either side of the run, to bracket the time the probe writes. Both ends are
    // inclusive below, as the times are in whole seconds.
    std::time_t started = std::time(nullptr);
    ToolRun run = RunTool({"--probe", "--timeout", "1"}, folder.path());
    std::time_t ended = std::time(nullptr);
    ASSERT_EQ(run.status, 0) << Described(run);
    EXPECT_EQ(run.output, "4 tried: 1 answered, 1 refused, 1 no answer in 1 s, 1 no such name\n");
    EXPECT_EQ(run.errors, "");
    // The address stands in two records, yet the board was called once.
    EXPECT_EQ(answering.callers(), 1);
    // Its two options refused, and nothing else sent.
    const std::string refusals{kIac, kWont, 24, kIac, kDont, 1};
    // One refusal for each request: DO 24 is met with WONT 24, and WILL 1 with DONT 1, six bytes
    // in all.
    EXPECT_EQ(answering.received(), refusals);
    EXPECT_EQ(folder.read("NORVIKA.DAT"), records);
    // The full list of files, so anything else the probe left behind would fail here.
    EXPECT_EQ(folder.files(), (std::vector<std::string>{"NORVIKA.DAT", "NORVIKA.SEEN"}));

    std::string seen = folder.read("NORVIKA.SEEN");
    std::vector<std::string> answered = SeenLineOf(seen, answering.address());
    ASSERT_EQ(answered.size(), 4u) << seen;
    EXPECT_GE(answered[1], IsoTimeOf(started));
    EXPECT_LE(answered[1], IsoTimeOf(ended));
    // On a first probe that is answered, the last try, the last answer and the first try are all
    // the same moment.
    EXPECT_EQ(answered[2], answered[1]);
    EXPECT_EQ(answered[3], answered[1]);
    for (const std::string& address : {silent.address(), refusing.address(), nowhere}) {
        std::vector<std::string> line = SeenLineOf(seen, address);
        ASSERT_EQ(line.size(), 4u) << address << "\n" << seen;
        // The whole run carries one time: the board that used up its second of waiting has the
        // same stamp as the one that answered at once.
        EXPECT_EQ(line[1], answered[1]) << address;
        EXPECT_EQ(line[2], "-") << address;
        EXPECT_EQ(line[3], answered[1]) << address;
    }

    // --list tells each board's state under its notes, --list --json its times.
    std::string day = answered[1].substr(0, 10);
    ToolRun list = RunTool({"--list"}, folder.path());
    ASSERT_EQ(list.status, 0) << Described(list);
    EXPECT_NE(list.output.find("   telnet://" + answering.address() + "\n   answered " + day + "\n"), std::string::npos)
        << list.output;
    EXPECT_NE(list.output.find("   " + nowhere + "\n   no answer since " + day + "\n"), std::string::npos) << list.output;
    EXPECT_TRUE(list.output.ends_with("   modem only\n")) << list.output;  // no state without an address
    ToolRun json = RunTool({"--list", "--json"}, folder.path());
    ASSERT_EQ(json.status, 0) << Described(json);
    // Entry 3 is the board that refused: it has a time for the try and null for the answer, where
    // the seen file has "-".
    EXPECT_NE(json.output.find("{\"number\": 3, \"last_tried\": \"" + answered[1] + "\", \"last_answered\": null, "),
              std::string::npos)
        << json.output;
    EXPECT_NE(json.output.find("{\"number\": 1, \"last_tried\": \"" + answered[1] + "\", \"last_answered\": \"" +
                               answered[1] + "\", "),
              std::string::npos)
        << json.output;
    // Without an address there is nothing to try, so both times are null rather than left out.
    EXPECT_NE(json.output.find("{\"number\": 6, \"last_tried\": null, \"last_answered\": null, "), std::string::npos)
        << json.output;

    // Read back by --import, the probe's times are keys of --list --json, not members to name.
    TemporaryDirectory other;
    other.write("list.json", json.output);
    ToolRun imported = RunTool({"--import", "list.json"}, other.path());
    ASSERT_EQ(imported.status, 0) << Described(imported);
    EXPECT_EQ(imported.output.find("no fields"), std::string::npos) << imported.output;
    // Records are 166 bytes long: the first four end at 664 and the sixth starts at 830. The
    // fifth, between them, repeats the first one's address and is not imported.
    EXPECT_EQ(other.read("NORVIKA.DAT"), records.substr(0, 4 * 166) + records.substr(5 * 166));  // one address, one board

    // A second probe keeps the first try and the last answer of a board that no longer answers.
    const std::string old = "2026-01-02T03:04:05Z";
    // A file as someone might have edited it: a remark, the answering board with all three times
    // old, an address that is in no record, and a line that makes no sense. The probe has to get
    // through all of it.
    std::string edited = "# by hand\n" + answering.address() + " " + old + " " + old + " " + old +
                         "\ngone.example.org:23 " + old + " - " + old + "\nnot a line\n";
    folder.write("NORVIKA.SEEN", edited);
    ToolRun again = RunTool({"--probe", "--timeout", "1", "--quiet"}, folder.path());
    ASSERT_EQ(again.status, 0) << Described(again);
    EXPECT_EQ(again.output, "");
    seen = folder.read("NORVIKA.SEEN");
    // The board still answers in this second run, so its last answer moves on to the new time
    // while its first try stays at the old one.
    EXPECT_EQ(SeenLineOf(seen, answering.address())[3], old) << seen;
    EXPECT_NE(SeenLineOf(seen, answering.address())[2], old) << seen;
    EXPECT_TRUE(SeenLineOf(seen, "gone.example.org:23").empty()) << seen;  // not the directory's
}

// Status 1 means the command was sound but could not be carried out; status 2 means the command
// line itself was wrong.
TEST(ProbeBoards, SaysWhenItCannotRunOrIsMisused) {
    struct Case {
        std::vector<std::string> arguments;
        bool directory;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {{"--probe"}, false, 1, "norvika-door --probe: there is no NORVIKA.DAT in "},
        {{"--probe", "--timeout", "0"}, true, 2, "--timeout takes the seconds"},
        {{"--probe", "--timeout", "ten"}, true, 2, "--timeout takes the seconds"},
        {{"--probe", "--parallel", "0"}, true, 2, "--parallel takes how many boards"},
        {{"--probe", "--parallel"}, true, 2, "--parallel needs a value"},
        {{"--probe", "extra"}, true, 2, "unexpected argument extra"},
    };
    for (const Case& c : cases) {
        // The last argument is what tells the cases apart in a failure message.
        SCOPED_TRACE(c.arguments.back());
        TemporaryDirectory folder;
        // The record has no address, so a case that wrongly got as far as probing would still call
        // nobody.
        if (c.directory) folder.write("NORVIKA.DAT", RecordOf({"Dial Only", "555-0100", "", "", "", "", ""}));
        ToolRun run = RunTool(c.arguments, folder.path());
        EXPECT_EQ(run.status, c.status) << Described(run);
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
        // A refused command leaves no seen file, not even an empty one.
        EXPECT_FALSE(folder.exists("NORVIKA.SEEN"));
    }
    TemporaryDirectory folder;
    folder.write("NORVIKA.DAT", RecordOf({"Dial Only", "555-0100", "", "", "", "", ""}));
    // A directory without any address is not an error: status 0, and the output gives the reason
    // for the zero.
    ToolRun none = RunTool({"--probe"}, folder.path());
    EXPECT_EQ(none.status, 0) << Described(none);
    EXPECT_EQ(none.output, "0 tried: no entry of the 1 entry has a telnet address\n");
}

// A row of the page as it opens: its seen state and its board's name.
std::string RowOpening(const std::string& seen, const std::string& name) {
    // With an empty state the row opens as a bare <tr>, so searching for it also proves that no
    // mark is there. The name goes in as it is, so it must hold no character that HTML would
    // escape.
    return "<tr" + (seen.empty() ? std::string() : " data-seen=\"" + seen + "\"") + "><th scope=\"row\">" + name + "</th>";
}

// The web page from what a real probe saw: before any probe it has no marks nor the "answering"
// filter; after one, each board with an address its state and the page the filter; the link to
// the dialing directory, relative to the page, whenever one is written with it.
TEST(ProbeBoards, TheWebPageMarksWhatTheProbeSawAndLinksTheDialingDirectory) {
    AnsweringBoard answering;
    LoopbackPort refusing(false);
    TemporaryDirectory folder;
    folder.write("NORVIKA.DAT", RecordOf({"Answers", "", "", "", "", "", "telnet://" + answering.address()}) +
                                    RecordOf({"Refuses", "", "", "", "", "", "telnet://" + refusing.address()}) +
                                    RecordOf({"Dial Only", "555-0100", "", "", "", "", "modem only"}));
    // Made beforehand because an export does not create missing folders, as the lists folder shows
    // at the end of this test.
    std::filesystem::create_directory(folder / "www");
    // The page and the list both go into www, so the link between them should be the bare file
    // name.
    folder.write("node1.cfg", "Home\r\n\r\n\r\nDOOR.SYS\r\nGAP\r\nplain.txt\r\nansi.txt\r\nNONE\r\n"
                              "HTML=www/boards.html\r\nSYNCTERM=www/boards.lst\r\n");

    // Only the page is asked for here, so it must have no link to a dialing directory either.
    ToolRun unprobed = RunTool({"--export", "--html", "page.html"}, folder.path());
    ASSERT_EQ(unprobed.status, 0) << Described(unprobed);
    std::string page = folder.read("page.html");
    EXPECT_NE(page.find(RowOpening("", "Answers")), std::string::npos) << page;
    EXPECT_EQ(page.find("<tr data-seen"), std::string::npos) << page;
    EXPECT_EQ(page.find("id=\"answering\""), std::string::npos) << page;
    EXPECT_EQ(page.find("dialing directory"), std::string::npos) << page;

    ToolRun probe = RunTool({"--probe", "--timeout", "5"}, folder.path());
    ASSERT_EQ(probe.status, 0) << Described(probe);
    // Compared with the first test's summary, the count of unknown names is left out when there
    // are none, while a zero for "no answer" is still written.
    EXPECT_EQ(probe.output, "2 tried: 1 answered, 1 refused, 0 no answer in 5 s\n");
    // A board added after the probe has not been tried yet.
    ASSERT_EQ(RunTool({"--add", "name=Newcomer", "notes=telnet://new.example.org"}, folder.path()).status, 0);
    const std::string day = IsoTimeOf(std::time(nullptr)).substr(0, 10);

    ToolRun configured = RunTool({"--export", "node1.cfg"}, folder.path());
    ASSERT_EQ(configured.status, 0) << Described(configured);
    page = folder.read("www/boards.html");
    EXPECT_NE(page.find(RowOpening("answering", "Answers")), std::string::npos) << page;
    EXPECT_NE(page.find("<span class=\"mark\">&#x25CF;</span> answered " + day + "</td>"), std::string::npos) << page;
    // A refused connection is marked silent, the same as a board that gives no answer.
    EXPECT_NE(page.find(RowOpening("silent", "Refuses")), std::string::npos) << page;
    EXPECT_NE(page.find("no answer since " + day + "</td>"), std::string::npos) << page;
    EXPECT_NE(page.find(RowOpening("untried", "Newcomer")), std::string::npos) << page;
    EXPECT_NE(page.find(">never tried</td>"), std::string::npos) << page;
    EXPECT_NE(page.find(RowOpening("", "Dial Only")), std::string::npos) << page;  // no address, no mark
    EXPECT_NE(page.find("<input id=\"answering\" type=\"checkbox\"> answering</label>"), std::string::npos) << page;
    EXPECT_NE(page.find("<a href=\"boards.lst\">Add these boards to your dialing directory</a>"), std::string::npos)
        << page;
    EXPECT_TRUE(folder.exists("www/boards.lst"));
    std::string parsed = ParsedPage(folder / "www/boards.html");
    EXPECT_EQ(parsed.find("parse error"), std::string::npos) << parsed;
    EXPECT_EQ(parsed.find("(the check failed)"), std::string::npos) << parsed;
    // These three bytes are U+25CF in UTF-8, the character the page writes as &#x25CF;, here as
    // the parser decoded it.
    EXPECT_NE(parsed.find("  Seen=\xE2\x97\x8F answered " + day + "\n"), std::string::npos) << parsed;

    // --syncterm beside --html: the page links the list from its own folder, the name escaped.
    ToolRun named = RunTool({"--export", "--html", "www/page.html", "--syncterm", "lists/my list.lst"}, folder.path());
    EXPECT_EQ(named.status, 1) << "no folder lists: " << Described(named);
    std::filesystem::create_directory(folder / "lists");
    named = RunTool({"--export", "--html", "www/page.html", "--syncterm", "lists/my list.lst"}, folder.path());
    ASSERT_EQ(named.status, 0) << Described(named);
    page = folder.read("www/page.html");
    // The link starts from the page's folder and not the working directory: up out of www, then
    // into lists, with the space written as %20.
    EXPECT_NE(page.find("<a href=\"../lists/my%20list.lst\">"), std::string::npos) << page;
}

TEST(ProbeBoards, RemoveSilentForTakesOutOnlyTheBoardsSilentThatLong) {
    const std::time_t now = std::time(nullptr);
    // The two ages lie on either side of the 90 days asked for below: 100 days is past the limit,
    // 10 days is not.
    const std::string longAgo = IsoTimeOf(now - 100 * 86400), lately = IsoTimeOf(now - 10 * 86400),
                      today = IsoTimeOf(now - 60);
    const std::string records = RecordOf({"Long Silent", "", "", "", "", "", "telnet://old.example.org"}) +
                                RecordOf({"Never Answered", "", "", "", "", "", "never.example.org:2323"}) +
                                RecordOf({"Lately Silent", "", "", "", "", "", "late.example.org"}) +
                                RecordOf({"Answers", "", "", "", "", "", "fine.example.org"}) +
                                RecordOf({"Untried", "", "", "", "", "", "new.example.org"}) +
                                RecordOf({"Dial Only", "555-0100", "", "", "", "", ""});
    // Each line gives the last try, last answer and first try. Silence counts from the last
    // answer, or from the first try when there is none: 100 days for the first two boards. The
    // third was first tried 100 days ago but answered 10 days ago, so it stays. The untried board
    // has no line and stays too.
    const std::string seen = "old.example.org " + today + " " + longAgo + " " + longAgo + "\n" +
                             "never.example.org:2323 " + today + " - " + longAgo + "\n" +
                             "late.example.org " + today + " " + lately + " " + longAgo + "\n" +
                             "fine.example.org " + today + " " + today + " " + longAgo + "\n";
    TemporaryDirectory folder;
    folder.write("NORVIKA.DAT", records);
    folder.write("NORVIKA.SEEN", seen);

    // Named and asked about as a removal of several is: the numbers, then the names folded.
    const std::string naming = "2 entries silent for 90 days (1, 2: Long Silent and Never Answered)";
    // Run without a terminal, the removal cannot be confirmed, so it stops with status 1 instead
    // of going ahead.
    ToolRun unasked = RunTool({"--remove", "--silent-for", "90d"}, folder.path());
    EXPECT_EQ(unasked.status, 1) << Described(unasked);
    EXPECT_NE(unasked.errors.find("nothing removed: there is no terminal to ask on; --yes removes " + naming +
                                  " without asking"),
              std::string::npos)
        << unasked.errors;
    EXPECT_EQ(folder.read("NORVIKA.DAT"), records);
    // A plain Enter declines just as "n" does: removing has to be chosen.
    for (const char* answer : {"n\r", "\r"}) {
        PtyTerminal terminal;
        terminal.directory().write("NORVIKA.DAT", records);
        terminal.directory().write("NORVIKA.SEEN", seen);
        terminal.start({"--remove", "--silent-for", "90d"});
        // Waits for the question before typing, so that the answer is given to the prompt and not
        // to whatever came before it.
        ASSERT_TRUE(terminal.waitForText("Remove " + naming)) << terminal.screenText();
        EXPECT_TRUE(terminal.waitForText("entry 2, Never Answered: no answer since")) << terminal.screenText();
        terminal.send(answer);
        EXPECT_EQ(terminal.waitForExit(), 1) << terminal.screenText();
        EXPECT_EQ(terminal.directory().read("NORVIKA.DAT"), records);
    }

    ToolRun run = RunTool({"--remove", "--silent-for", "90d", "--yes"}, folder.path());
    ASSERT_EQ(run.status, 0) << Described(run);
    // Two of six records go, which leaves 4, and 4 of 9 places taken leaves 5 free. The day shown
    // is where the silence began: the last answer for entry 1, the first try for entry 2.
    EXPECT_EQ(run.output, "  entry 1, Long Silent: no answer since " + longAgo.substr(0, 10) + "\n" +
                              "  entry 2, Never Answered: no answer since " + longAgo.substr(0, 10) + "\n" +
                              "Removed " + naming + ": 4 entries left, 5 of 9 places free.\n");
    // The first two records are bytes 0 to 331; the rest move up with their contents unchanged.
    EXPECT_EQ(folder.read("NORVIKA.DAT"), records.substr(2 * 166));
    // Removing does not touch the seen file, so the lines of the removed boards stay. The next
    // probe drops them, as the first test shows for an address the directory lacks.
    EXPECT_EQ(folder.read("NORVIKA.SEEN"), seen);

    // A bare 90 means days, like 90d. The silent boards are already gone, and finding none is a
    // success.
    ToolRun nothing = RunTool({"--remove", "--silent-for", "90", "--yes"}, folder.path());
    ASSERT_EQ(nothing.status, 0) << Described(nothing);
    EXPECT_EQ(nothing.output, "No board has gone without answering for 90 days; nothing removed.\n");
    // Entries are chosen either by number or by their silence; giving both is a wrong command
    // line, hence status 2.
    ToolRun misused = RunTool({"--remove", "3", "--silent-for", "90d"}, folder.path());
    EXPECT_EQ(misused.status, 2) << Described(misused);
}

}  // namespace
}  // namespace e2e
