#include "code_order.h"

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "caller_moves.h"
#include "remote_call.h"
#include "scratch_directory.h"

namespace bench {

void TraceCalledCode(const std::string& output) {
    ScratchDirectory directory("code-order");
    // Every step is slow under the tracer: the waits are long.
    constexpr int kPatience = 300000;
    // The call runs in a directory of its own: the tracer is given the whole path.
    std::string whole = std::filesystem::absolute(output).string();
    RemoteCall call(directory.path(), 1, {}, CalledProgram{DOOR_EXECUTABLE, {TRACER_EXECUTABLE, whole}});
    call.expect(" to continue <--", kPatience);
    call.send("\r");
    call.expect(kMainMenuPrompt, kPatience);
    call.drain(500);
    for (int i = 0; i < 20; ++i) {
        std::string letter(1, static_cast<char>('a' + i));
        call.send(letter);
        call.expect(letter, kPatience);
        call.send("\b");
        call.expect("\b \b", kPatience);
    }
    // The door is the tracer's child: the hang-up's SIGHUP goes to it, as in the figures.
    std::ifstream children("/proc/" + std::to_string(call.pid()) + "/task/" + std::to_string(call.pid()) + "/children");
    pid_t door = 0;
    children >> door;
    call.hangUp();
    if (door > 0) ::kill(door, SIGHUP);
    int status = call.wait(kPatience);
    if (status != 0) throw BenchFailure("the traced call ended with status " + std::to_string(status));
}

}  // namespace bench
