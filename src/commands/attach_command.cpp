// norvika-door --attach [NODE] and --watch [NODE]: the call a NODE names, attached with keys or watched
// without them.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/system_error.h"
#include "platform/terminal/terminal_text.h"
#include "platform/attach/attach_client.h"
#include "platform/attach/call_link.h"
#include "platform/attach/run_directory.h"
#include "commands/command_table.h"

namespace commands {
namespace {

using platform::Attachment;
using platform::RunningCall;

// Joins this terminal to a running call, chosen by node number, by process id, or by being the
// only one. The two command entries at the end lead to Attach, which differs between them only in
// the mode and the command name it is given. Attach parses the argument, has ChooseCall pick the
// call, hands that call's socket path to AttachTerminal and turns the outcome into a message and
// an exit status. A detach or the call's own end is printed to standard output with status 0; the
// other outcomes go through Complain to standard error with status 1.
void Complain(const std::string& text) {
    std::fprintf(stderr, "norvika-door: %s\n", platform::PrintableForTerminal(text).c_str());
}

// The whole text must be digits: "12x" stops the parse at x, short of the end, and a sign, a
// leading blank or a number too large for unsigned long gives nothing either.
std::optional<unsigned long> NumberOf(const std::string& text) {
    unsigned long number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return number;
}

std::string NodeName(const platform::wire::CallStatus& call) {
    return "node " + std::to_string(call.node) + " (process " + std::to_string(call.pid) + ")";
}

// The call that NODE names: a node number first, a process id else; without one, the only call.
// Nothing, after saying why, when there is no such call or more than one.
std::optional<RunningCall> ChooseCall(const std::optional<unsigned long>& wanted) {
    std::string directory = platform::RunDirectoryPath();
    try {
        platform::CheckRunDirectory(directory);
    } catch (const platform::SystemError& error) {
        // A missing run directory is told the same way as one that holds no calls.
        if (error.error == ENOENT) Complain("no call is running that you may attach to");
        else Complain(error.what());
        return std::nullopt;
    }
    std::vector<std::string> problems;
    std::vector<RunningCall> calls = platform::FindRunningCalls(directory, problems);
    // Problems met while looking are told but do not stop the choice among the calls that were
    // found.
    for (const std::string& problem : problems) Complain(problem);
    if (!wanted) {
        if (calls.size() == 1) return calls.front();
        if (calls.empty()) Complain("no call is running that you may attach to");
        else Complain(std::to_string(calls.size()) + " calls are running: name one by its node or process "
                      "(norvika-door --nodes lists them)");
        return std::nullopt;
    }
    // Matches are collected rather than the first one taken, so that two calls reporting the same
    // node are told apart by the user and not by their order.
    std::vector<RunningCall> onNode;
    for (const RunningCall& call : calls)
        if (call.status.node == *wanted) onNode.push_back(call);
    if (onNode.size() == 1) return onNode.front();
    if (onNode.size() > 1) {
        Complain(std::to_string(onNode.size()) + " calls are running on node " + std::to_string(*wanted) +
                 ": name one by its process (norvika-door --nodes lists them)");
        return std::nullopt;
    }
    // Reached only when no call has that node. With NODE 7, a call on node 7 wins over a call
    // whose process id is 7.
    for (const RunningCall& call : calls)
        if (call.status.pid == *wanted) return call;
    Complain("no call is running on node " + std::to_string(*wanted) + " or in process " + std::to_string(*wanted) +
             " (norvika-door --nodes lists the calls)");
    return std::nullopt;
}

int Attach(const CommandArguments& arguments, platform::wire::Mode mode, const char* command) {
    std::optional<unsigned long> wanted;
    if (arguments.size() > 1) return TellMisuse(command, "unexpected argument " + arguments[1]);
    // The size test comes first, so arguments[0] is read only when it exists; without an argument,
    // wanted stays empty and ChooseCall looks for a single call.
    if (arguments.size() == 1 && !(wanted = NumberOf(arguments[0])))
        return TellMisuse(command, arguments[0] + " is no node number or process id");
    std::optional<RunningCall> call = ChooseCall(wanted);
    if (!call) return 1;
    std::string name = NodeName(call->status);
    Attachment attachment;
    try {
        attachment = platform::AttachTerminal(call->socketPath, mode);
    } catch (const platform::SystemError& error) {
        // The call may end between being found and being attached to, so ENOENT here is told as
        // its end, not as a system error.
        if (error.error == ENOENT) Complain("the call on " + name + " has ended");
        else Complain(error.what());
        return 1;
    }
    switch (attachment.outcome) {
    case Attachment::Outcome::Detached:
        std::printf("norvika-door: detached from %s; the call goes on.\n", name.c_str());
        return 0;
    case Attachment::Outcome::CallEnded:
        // This line bypasses Complain, so the text that came with the outcome has to be made
        // printable here.
        std::printf("norvika-door: the call on %s has ended: %s.\n", name.c_str(),
                    platform::PrintableForTerminal(attachment.text).c_str());
        return 0;
    case Attachment::Outcome::Refused: Complain(name + " refuses: " + attachment.text); return 1;
    case Attachment::Outcome::NoTerminal: Complain(std::string(command) + " needs a terminal in the foreground"); return 1;
    case Attachment::Outcome::LetGo:
        Complain(name + " let this terminal go, as it took too long to read; the call goes on");
        return 1;
    case Attachment::Outcome::ShellNotAsked:
        Complain(name + " asked this terminal to run a shell that nobody asked for here; detached, no shell was run");
        return 1;
    case Attachment::Outcome::DoorGone:
        Complain("the call on " + name + " ended without a goodbye: its door went away without saying how");
        return 1;
    }
    // The switch has no default; a value outside its cases ends here and counts as failure.
    return 1;
}


int AttachToCall(const CommandArguments& arguments) { return Attach(arguments, platform::wire::Mode::Attach, "--attach"); }

int WatchCall(const CommandArguments& arguments) { return Attach(arguments, platform::wire::Mode::Watch, "--watch"); }

}  // namespace

// A const at namespace scope is private to its source file unless declared extern, which lets
// other files refer to this entry while the function it points to stays in the unnamed namespace.
extern const DoorCommand kAttachCommand{"--attach [NODE]", "make this terminal a running call's console", AttachToCall};
extern const DoorCommand kWatchCommand{"--watch [NODE]", "show a running call's screen here, no keys", WatchCall};

}  // namespace commands
