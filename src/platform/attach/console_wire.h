#pragma once
// What a door and a console attached to it from elsewhere say to each other over the call's
// socket. A message is a type byte, a length of two bytes (high byte first) and that many bytes of
// body. The screen goes over as its cells, not as any terminal's codes: each end that draws it
// draws it for its own terminal.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/console.h"
#include "platform/terminal/text_screen.h"

namespace platform::wire {

inline constexpr std::uint8_t kVersion = 1;

enum class Type : std::uint8_t {
    // From the attaching end.
    Hello = 1,       // the first message: what the connection is for
    Key = 2,         // an ordinary key: one character, or 0 and the PC scan code
    TrappedKey = 3,  // a press of a key the door traps
    ShellDone = 4,   // the sysop has left the shell that the door asked for
    Detach = 5,      // the console lets go; the call goes on
    // From the door.
    Status = 16,     // the call as --nodes lists it; for a console or a view, the welcome
    Refused = 17,    // why not, in words; the door closes the connection after it
    Screen = 18,     // the whole 80 x 25 screen as it stands
    Traps = 19,      // the keys the door traps, for the attached console's keyboard
    RunShell = 20,   // the sysop pressed Alt+D: run $SHELL and say when it is left
    CallEnded = 21,  // how the call ended, the last message
};

enum class Mode : std::uint8_t { Query = 0, Attach = 1, Watch = 2 };

struct Message {
    Type type;
    std::string body;
};

// The longest body either end accepts: the door hears only keys and short words; a screen is
// the longest thing the door says.
inline constexpr std::size_t kLongestFromClient = 16;
inline constexpr std::size_t kLongestFromDoor = 8192;

std::string Frame(Type type, std::string_view body = {});

// Cuts a stream of bytes into messages. A length past the limit or a type it does not know
// breaks the stream for good: the other end does not speak this language.
class MessageReader {
public:
    explicit MessageReader(std::size_t longestBody) : longest_(longestBody) {}
    void feed(std::string_view bytes);
    std::optional<Message> next();
    bool broken() const { return broken_; }

private:
    std::string buffer_;
    std::size_t head_ = 0;
    std::size_t longest_;
    bool broken_ = false;
};

// Hello: a mark that it is this door's language, the version, and the mode.
struct Hello {
    std::uint8_t version = kVersion;
    Mode mode = Mode::Query;
};
std::string HelloBody(Mode mode);
// Nothing when the body is not a hello of this door's language.
std::optional<Hello> ParseHello(std::string_view body);

// The call, as --nodes shows it.
struct CallStatus {
    std::uint32_t pid = 0;
    std::uint32_t node = 0;
    std::uint32_t secondsOn = 0;
    bool consoleAttached = false;
    std::uint32_t consolePid = 0;  // the attached console's process, or 0
    std::uint16_t watchers = 0;
    std::string callerName;  // code page 437, as the drop file has it
    std::string directory;
};
std::string StatusBody(const CallStatus& status);
std::optional<CallStatus> ParseStatus(std::string_view body);

// The screen: 2000 characters row by row, then 2000 colour bytes (foreground in the low four
// bits), the cursor's row and column and whether it shows, and how many bells it has rung.
struct ScreenLook {
    std::array<Cell, kScreenRows * kScreenColumns> cells{};
    int row = 1;
    int column = 1;
    bool cursorVisible = true;
    std::uint32_t bells = 0;
};
std::string ScreenBody(const TextScreen& screen);
std::optional<ScreenLook> ParseScreen(std::string_view body);
// Makes `shown` look as the door's screen did; a bell rings on it when `ring`.
void ShowLook(const ScreenLook& look, TextScreen& shown, bool ring);

std::string SpecialKeyBody(SpecialKey key);
std::optional<SpecialKey> ParseSpecialKey(std::string_view body);
std::string KeyListBody(const std::vector<SpecialKey>& keys);
std::optional<std::vector<SpecialKey>> ParseKeyList(std::string_view body);
// Whether a body is an ordinary key as the PC keyboard gives them.
bool IsOrdinaryKey(std::string_view body);

}  // namespace platform::wire
