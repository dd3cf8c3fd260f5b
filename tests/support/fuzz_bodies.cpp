#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>

#include "platform/line/telnet_protocol.h"
#include "platform/line/utf8_line.h"
#include "platform/terminal/text_screen.h"
#include "platform/attach/console_wire.h"
#include "core/run_time_error.h"
#include "console/prompts.h"
#include "sysop/hot_key_handlers.h"
#include "directory/seen_file.h"
#include "directory/syncterm_list.h"
#include "commands/board_list.h"
#include "commands/directory_command_line.h"
#include "startup/port_open_text.h"
#include "support/door_harness.h"
#include "support/fuzz_bodies.h"

namespace testing_support {

void FuzzStartUp(std::string_view input) {
    // Without a NUL, split is npos: the whole input becomes the configuration and the drop file is
    // empty.
    std::size_t split = input.find('\0');
    std::string configuration(input.substr(0, split));
    std::string dropFile(split == std::string_view::npos ? "" : input.substr(split + 1));
    DoorHarness h;
    h.directory.write("door.cfg", configuration);
    // The same bytes go under two names, so a fuzzed configuration can reach them by either.
    h.directory.write("drop.txt", dropFile);
    h.directory.write("DOOR.SYS", dropFile);
    h.keys("\r");
    h.run("door.cfg");
}

void FuzzLineInput(std::string_view input) {
    DoorHarness h;
    // The low bit of the first byte picks graphics, and that byte still belongs to the first
    // burst. Empty input means no graphics.
    h.startRemote(!input.empty() && (input[0] & 1));
    std::size_t start = 0;
    // The <= lets an empty input, or one ending in NUL, give a last empty burst. For "ab" and a
    // NUL, start goes 0, 3, 4 and the bursts are "ab" and "".
    while (start <= input.size()) {
        std::size_t end = input.find('\0', start);
        if (end == std::string_view::npos) end = input.size();
        std::string burst(input.substr(start, end - start));
        // Two steps per burst: "abcd" arrives from the caller at one wait, then "ab" from the
        // console at the next.
        h.callerSends(burst).keys(burst.substr(0, burst.size() / 2));
        start = end + 1;
    }
    // Stops early once the call ends or the script runs out, since no further prompt could return.
    for (int prompt = 0; prompt < 64; ++prompt) {
        std::string answer;
        if (h.call([&](core::Door& door) { answer = console::ReadLine(door); }) != CallResult::Returned()) break;
        // What a prompt hands back is at most 255 characters, none of them a control character.
        if (answer.size() > 255) std::abort();
        // The unsigned cast keeps bytes of 128 and above from turning negative and counting as
        // control characters.
        for (char c : answer)
            if (static_cast<unsigned char>(c) < 32) std::abort();
    }
}

void FuzzDirectoryFile(std::string_view input) {
    DoorHarness h;
    h.directory.write("NORVIKA.DAT", std::string(input));
    // Title, the listing page by page, the three searches (continuing at every hit), the export.
    h.keys("\rv\r\r\r\rs\rb\r\r\r\r\r\r\r\r\r\r\rp\r555\r\r\r\r\r\r\r\r\r\rt\rA\r\r\r\r\r\r\r\r\r\rq\rq\r");
    CallResult result = h.run("LOCAL");
    std::string bulletin = h.directory.read("NORVIKA.BBS");
    // The export always ends the call, with both bulletins whole.
    if (result != core::CallEnding::Quit || bulletin.size() < 3 || bulletin.compare(bulletin.size() - 2, 2, "\r\n") != 0) std::abort();
    if (h.directory.read("NORVIKA.DAT") != input) std::abort();  // reading never changes the file
}

void FuzzPortOpenText(std::string_view input) {
    // A text either gives settings within these ranges or raises kBadPortSettings; another error
    // number aborts, and other exceptions escape.
    try {
        platform::PortSettings settings = startup::ReadPortOpenText(input);
        if (settings.port != "COM1" && settings.port != "COM2") std::abort();
        if (settings.dataBits < 5 || settings.dataBits > 8) std::abort();
    } catch (const core::RunTimeError& error) {
        if (error.number != core::kBadPortSettings) std::abort();
    }
}

void FuzzBoardList(std::string_view input) {
    try {
        commands::BoardList list = commands::ReadBoardList(std::string(input));
        for (const commands::ListedBoard& board : list.boards) {
            if (board.number == 0 || board.number > list.boards.size()) std::abort();
            if (board.unfit.empty() && board.entry.field(directory::Field::bbsName).find_first_not_of(' ') == std::string_view::npos)
                std::abort();  // a board taken always has a name
        }
        // Only a list whose first line is a section is read as a dialing directory.
        if (std::string_view(list.kind) == "a SyncTERM dialing directory" && !directory::IsDialingDirectory(input))
            std::abort();
        if (list.strayNames.size() > commands::kMostStrayNamesKept || list.strayNames.size() > list.strayNameCount) std::abort();
    } catch (const commands::CommandRefused&) {
        // refused whole, with its reason
    }
}

void FuzzChat(std::string_view input) {
    DoorHarness h;
    h.startRemote(!input.empty() && (input[0] & 1));
    // An odd byte goes to the sysop: 5 bytes split into 2 and 3.
    std::string_view caller = input.substr(0, input.size() / 2);
    std::string_view sysop = input.substr(input.size() / 2);
    h.callerSends(std::string(caller));
    // One step per key, so the sysop types one byte per wait, while the caller's half arrives all
    // at once.
    for (char c : sysop) h.key(std::string(1, c));
    h.key("\x1b");
    h.call(sysop::ChatMode);
}

namespace {

// The bytes under a line: what was written, and packets to read.
class PacketLine final : public platform::CallerLine {
public:
    void write(std::string_view bytes) override { sent.append(bytes); }
    void flush() override {}
    int waiting() override {
        // The next packet is loaded only when the current one is used up, so bytes of two packets
        // are never reported together.
        if (piece.empty() && !packets.empty()) {
            piece = packets.front();
            packets.pop_front();
        }
        return static_cast<int>(piece.size());
    }
    // Needs a non-empty piece, so waiting() must have reported a byte first.
    std::uint8_t readOne() override {
        auto byte = static_cast<std::uint8_t>(piece.front());
        piece.erase(0, 1);
        return byte;
    }
    bool carrierDetected() override { return true; }
    void drain() override {}
    void close() override {}

    std::string sent;
    std::deque<std::string> packets;
    std::string piece;
};

// The caller's bytes as a telnet client's Enter leaves them: a LF or NUL right after a CR dropped.
std::string AsEnter(const std::string& bytes) {
    std::string kept;
    bool afterReturn = false;
    for (char c : bytes) {
        // Only the byte directly after a CR is dropped: CR LF LF becomes CR LF, because the
        // dropped LF clears afterReturn.
        if (!(afterReturn && (c == '\n' || c == '\0'))) kept += c;
        afterReturn = c == '\r';
    }
    return kept;
}

std::deque<std::string> Packets(std::string_view input) {
    std::deque<std::string> packets;
    std::size_t size = 1;
    // The step adds the old size before choosing the next, so sizes run 1, 2 up to 16 and start
    // again at 1. An input of 20 bytes gives 1, 2, 3, 4, 5 and a last packet cut to 5.
    for (std::size_t at = 0; at < input.size(); at += size, size = size % 16 + 1)
        packets.emplace_back(input.substr(at, std::min(size, input.size() - at)));
    return packets;
}

}  // namespace

void FuzzCallerBytes(std::string_view input) {
    // Telnet: nothing grows, every answer is one negotiation, and what reaches the door comes back
    // through the door's own sending as a telnet client's Enter leaves it.
    platform::TelnetProtocol protocol;
    std::string data, replies;
    // One protocol object sees all packets, so a telnet command cut between two of them has to be
    // carried over.
    for (const std::string& packet : Packets(input)) protocol.receive(packet, data, replies);
    if (data.size() > input.size() || replies.size() % 3 != 0) std::abort();
    for (std::size_t at = 0; at < replies.size(); at += 3) {
        // Each answer is three bytes: 255 (IAC), a verb no lower than 251 (WILL), and the option.
        auto verb = static_cast<unsigned char>(replies[at + 1]);
        if (static_cast<unsigned char>(replies[at]) != 255 || verb < 251) std::abort();
    }
    std::string sent;
    platform::TelnetProtocol::escape(data, sent);
    // A fresh protocol has no state from the first pass. Escaped data holds no negotiation, so it
    // must answer nothing.
    platform::TelnetProtocol back;
    std::string again, answered;
    back.receive(sent, again, answered);
    if (again != AsEnter(data) || !answered.empty()) std::abort();

    // UTF-8: what is read is never more than what came, and every byte the door sends comes back as
    // itself.
    auto below = std::make_unique<PacketLine>();
    // Taken before the move: line then owns the object, and the reference stays good as long as
    // line keeps it.
    PacketLine& wire = *below;
    platform::Utf8Line line(std::move(below));
    wire.packets = Packets(input);
    std::string read;
    // The turn limit ends the outer loop even if the line stops consuming. line.waiting() is asked
    // as well, because decoded bytes may remain after the last packet has gone.
    for (int turn = 0; turn < 4096 && (!wire.packets.empty() || !wire.piece.empty() || line.waiting() > 0); ++turn)
        while (line.waiting() > 0) read += static_cast<char>(line.readOne());
    if (read.size() > input.size()) std::abort();
    line.write(input);
    auto echo = std::make_unique<PacketLine>();
    PacketLine& echoWire = *echo;
    platform::Utf8Line reader(std::move(echo));
    // Cutting the sent bytes anew can split one encoded character between packets, which the
    // reader must join again to match the input.
    echoWire.packets = Packets(wire.sent);
    std::string roundTrip;
    for (int turn = 0; turn < 65536 && (!echoWire.packets.empty() || !echoWire.piece.empty()); ++turn)
        while (reader.waiting() > 0) roundTrip += static_cast<char>(reader.readOne());
    if (roundTrip != input) std::abort();
}

}  // namespace testing_support

namespace testing_support {

void FuzzConsoleWire(std::string_view input) {
    using namespace platform::wire;
    // The whole input is read once under each direction's length limit, with a new reader and
    // screen each time.
    for (std::size_t longest : {kLongestFromClient, kLongestFromDoor}) {
        MessageReader reader(longest);
        platform::TextScreen shown;
        // Fed in pieces of growing size, as a socket hands them over.
        for (std::size_t at = 0, piece = 1; at < input.size(); at += piece, ++piece) {
            reader.feed(input.substr(at, piece));
            while (auto message = reader.next()) {
                if (message->body.size() > longest) std::abort();
                if (auto hello = ParseHello(message->body); hello && hello->mode > Mode::Watch) std::abort();
                // Every parser is tried on every body. Whatever parses as a status or key list
                // must be rebuilt to exactly the same bytes.
                if (auto status = ParseStatus(message->body); status && StatusBody(*status) != message->body) std::abort();
                if (auto look = ParseScreen(message->body)) ShowLook(*look, shown, look->bells & 1);
                if (auto keys = ParseKeyList(message->body); keys && KeyListBody(*keys) != message->body) std::abort();
                IsOrdinaryKey(message->body);
            }
            // Checked after the inner loop, so messages completed before the break are still
            // examined.
            if (reader.broken()) break;
        }
    }
}

void FuzzSeenFile(std::string_view input) {
    TemporaryDirectory folder;
    folder.write("NORVIKA.SEEN", std::string(input));
    directory::SeenRecords records = directory::ReadSeenFile((folder / "NORVIKA.SEEN").string());
    directory::WriteSeenFile((folder / "NORVIKA.SEEN").string(), records);
    if (directory::ReadSeenFile((folder / "NORVIKA.SEEN").string()) != records) std::abort();  // what is written reads back
}

}  // namespace testing_support
