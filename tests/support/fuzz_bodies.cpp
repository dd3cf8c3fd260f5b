#include "support/fuzz_bodies.h"

#include <cstdlib>
#include <string>

#include "console/prompts.h"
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

}  // namespace testing_support
