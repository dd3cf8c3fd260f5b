#include "support/fuzz_bodies.h"

#include <cstdlib>
#include <string>

#include "console/prompts.h"
#include "core/run_time_error.h"
#include "platform/console_wire.h"
#include "platform/text_screen.h"
#include "startup/port_open_text.h"
#include "sysop/hot_key_handlers.h"
#include "support/door_harness.h"

namespace testing_support {

void FuzzStartUp(std::string_view input) {
    std::size_t split = input.find('\0');
    std::string configuration(input.substr(0, split));
    std::string dropFile(split == std::string_view::npos ? "" : input.substr(split + 1));
    DoorHarness h;
    h.directory.write("door.cfg", configuration);
    h.directory.write("drop.txt", dropFile);
    h.directory.write("DOOR.SYS", dropFile);
    h.keys("\r");
    h.run("door.cfg");
}

void FuzzLineInput(std::string_view input) {
    DoorHarness h;
    h.startRemote(!input.empty() && (input[0] & 1));
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('\0', start);
        if (end == std::string_view::npos) end = input.size();
        std::string burst(input.substr(start, end - start));
        h.callerSends(burst).keys(burst.substr(0, burst.size() / 2));
        start = end + 1;
    }
    for (int prompt = 0; prompt < 64; ++prompt) {
        if (h.call(console::ReadLine) != -2) break;
        // What a prompt hands back is at most 255 characters, none of them a control character.
        if (h.door.input.inputLine.size() > 255) std::abort();
        for (char c : h.door.input.inputLine)
            if (static_cast<unsigned char>(c) < 32) std::abort();
    }
}

void FuzzDirectoryFile(std::string_view input) {
    DoorHarness h;
    h.directory.write("NORVIKA.DAT", std::string(input));
    // Title, the listing page by page, the three searches (continuing at every hit), the export.
    h.keys("\rv\r\r\r\rs\rb\r\r\r\r\r\r\r\r\r\r\rp\r555\r\r\r\r\r\r\r\r\r\rt\rA\r\r\r\r\r\r\r\r\r\rq\rq\r");
    std::optional<int> status = h.run("LOCAL");
    std::string bulletin = h.directory.read("NORVIKA.BBS");
    // The export always ends the call, with both bulletins whole.
    if (status != 0 || bulletin.size() < 3 || bulletin.compare(bulletin.size() - 2, 2, "\r\n") != 0) std::abort();
    if (h.directory.read("NORVIKA.DAT") != input) std::abort();  // reading never changes the file
}

void FuzzPortOpenText(std::string_view input) {
    try {
        platform::PortSettings settings = startup::ReadPortOpenText(input);
        if (settings.port != "COM1" && settings.port != "COM2") std::abort();
        if (settings.dataBits < 5 || settings.dataBits > 8) std::abort();
    } catch (const core::RunTimeError& error) {
        if (error.number != core::kBadPortSettings) std::abort();
    }
}

void FuzzChat(std::string_view input) {
    DoorHarness h;
    h.startRemote(!input.empty() && (input[0] & 1));
    std::string_view caller = input.substr(0, input.size() / 2);
    std::string_view sysop = input.substr(input.size() / 2);
    h.callerSends(std::string(caller));
    for (char c : sysop) h.key(std::string(1, c));
    h.key("\x1b");
    h.call(sysop::ChatMode);
}

}  // namespace testing_support

namespace testing_support {

void FuzzConsoleWire(std::string_view input) {
    using namespace platform::wire;
    for (std::size_t longest : {kLongestFromClient, kLongestFromDoor}) {
        MessageReader reader(longest);
        platform::TextScreen shown;
        // Fed in pieces of growing size, as a socket hands them over.
        for (std::size_t at = 0, piece = 1; at < input.size(); at += piece, ++piece) {
            reader.feed(input.substr(at, piece));
            while (auto message = reader.next()) {
                if (message->body.size() > longest) std::abort();
                if (auto hello = ParseHello(message->body); hello && hello->mode > Mode::Watch) std::abort();
                if (auto status = ParseStatus(message->body); status && StatusBody(*status) != message->body) std::abort();
                if (auto look = ParseScreen(message->body)) ShowLook(*look, shown, look->bells & 1);
                if (auto keys = ParseKeyList(message->body); keys && KeyListBody(*keys) != message->body) std::abort();
                IsOrdinaryKey(message->body);
            }
            if (reader.broken()) break;
        }
    }
}

}  // namespace testing_support
