#include "platform/attach/attach_client.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/system/signals.h"
#include "platform/terminal/curses_console.h"
#include "platform/terminal/interactive_shell.h"
#include "platform/terminal/terminal_text.h"
#include "platform/terminal/text_screen.h"
#include "platform/attach/call_link.h"

namespace platform {
namespace {

constexpr int kWelcomePatienceMs = 5000;

using Outcome = Attachment::Outcome;

// Whether this program runs in the foreground of a terminal, which it may then take.
bool HasForegroundTerminal() {
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    bool foreground = ::tcgetpgrp(fd) == ::getpgrp();
    ::close(fd);
    return foreground;
}

// The key that runs the sysop's shell, Alt+D with or without Shift.
bool IsShellKey(SpecialKey key) { return key == SpecialKey::Alt('d') || key == SpecialKey::Alt('D'); }

// Where this terminal is attached and how it leaves, as the sysop sees it beside the door's screen.
std::string Caption(const wire::CallStatus& call, wire::Mode mode) {
    constexpr std::size_t kLongestName = 40;
    std::string caller = Cp437ForTerminal(call.callerName.substr(0, kLongestName));
    return "Norvika Door, node " + std::to_string(call.node) + ": " + caller +
           (mode == wire::Mode::Watch ? " (watching)" : "") + ". Ctrl+] detaches";
}

// One attached terminal: the door's messages drawn and acted on, this terminal's keys sent.
class Client {
public:
    Client(CallLink& link, std::string socketPath, wire::Mode mode)
        : link_(link), socketPath_(std::move(socketPath)), mode_(mode), console_(CursesConsole::ForAttachingTerminal()) {}

    Attachment run(Attachment welcome) {
        result_ = std::move(welcome);
        console_->showCaption(Caption(result_.call, mode_));
        InstallSignalHandlers();
        while (!done_) turn();
        console_->restore();
        return result_;
    }

private:
    void turn() {
        // SIGHUP: the terminal went; SIGTERM and the like: this program is asked to end. Either
        // way the call goes on.
        if (TerminationSignalled() || CallerGoneSignalled()) return detach();
        // The socket is read when the wait saw something on it (or saw nothing of any descriptor):
        // a key typed goes out without a look at a socket that has nothing.
        bool open = !doorSpoke_ || link_.receive();
        doorSpoke_ = true;
        while (!done_) {
            auto message = link_.next();
            if (!message) break;
            hear(*message);
        }
        if (done_) return;
        if (!open) return end(DoorStillRuns() ? Outcome::LetGo : Outcome::DoorGone, "");
        sendKeys();
        if (done_) return;
        // The terminal has gone (hung up): nobody is left to see the screen.
        if (console_->headless()) return detach();
        wait();
    }

    void hear(const wire::Message& message) {
        switch (message.type) {
        case wire::Type::Screen: {
            auto look = wire::ParseScreen(message.body);
            if (!look) return end(Outcome::DoorGone, "");
            wire::ShowLook(*look, shown_, bells_ && *bells_ != look->bells);
            bells_ = look->bells;
            console_->present(shown_);
            return;
        }
        case wire::Type::Traps:
            if (mode_ == wire::Mode::Attach)
                if (auto keys = wire::ParseKeyList(message.body)) console_->trapKeys(*keys);
            return;
        case wire::Type::RunShell:
            // Only the sysop's own Alt+D here starts a shell: a door that asks for one unbidden
            // is not to be trusted with this terminal.
            if (shellsAsked_ == 0) return end(Outcome::ShellNotAsked, "");
            --shellsAsked_;
            return runShell();
        case wire::Type::CallEnded: return end(Outcome::CallEnded, message.body);
        case wire::Type::Refused: return end(Outcome::Refused, message.body);
        case wire::Type::Status: return;
        default: return end(Outcome::DoorGone, "");
        }
    }

    // The sysop's shell, on this terminal, as the user this program runs as; the door waits.
    void runShell() {
        InteractiveShell shell(*console_);
        shell.run();
        console_->present(shown_);
        if (!link_.send(wire::Type::ShellDone)) end(Outcome::DoorGone, "");
    }

    void sendKeys() {
        while (auto key = console_->takeTrappedKey()) {
            if (mode_ != wire::Mode::Attach) continue;
            if (!link_.send(wire::Type::TrappedKey, wire::SpecialKeyBody(*key))) return end(Outcome::DoorGone, "");
            if (IsShellKey(*key)) ++shellsAsked_;
        }
        while (auto key = console_->takeKey()) {
            if (*key == std::string(1, kDetachKey)) return detach();
            if (mode_ == wire::Mode::Attach && !link_.send(wire::Type::Key, *key)) return end(Outcome::DoorGone, "");
        }
    }

    // Until the door says something, a key comes, or a signal. A trapped key that the console
    // read while looking for an ordinary one (the sysop typed it meanwhile) gives the terminal no
    // more to read: it is sent at once, as the door's own wait takes it at once.
    void wait() {
        std::vector<pollfd> looks{{link_.descriptor(), POLLIN, 0}};
        if (console_->waitDescriptor() >= 0) looks.push_back({console_->waitDescriptor(), POLLIN, 0});
        if (SignalWakeDescriptor() >= 0) looks.push_back({SignalWakeDescriptor(), POLLIN, 0});
        int timeout = console_->trappedKeyWaiting() ? 0 : console_->keyTimeoutMs();
        int ready = ::poll(looks.data(), looks.size(), timeout);
        // The keys are read without a second look at a terminal this wait saw (or saw quiet).
        if (ready >= 0 && looks.size() > 1 && looks[1].fd == console_->waitDescriptor())
            console_->noteWait(looks[1].revents != 0);
        bool signalled = ready != 0 && (ready < 0 || SignalWakeDescriptor() < 0 || looks.back().revents != 0);
        doorSpoke_ = ready <= 0 || looks.front().revents != 0;
        if (!signalled) return;
        ClearSignalWake();
        // Curses learns of a new size of the terminal (SIGWINCH ends the poll) as it draws: the
        // screen is drawn anew for it; a wait that a signal did not end draws nothing.
        if (bells_) console_->present(shown_);
    }

    // A door that closes a console's connection and goes on (still listening: a door that ends
    // stops listening first, and one that was killed listens no more) has let it go: it read too
    // slowly.
    // A door that is killed closes its descriptors one by one as it dies: the connection may go a
    // moment before the listening socket does. It still runs only if it still listens a little later.
    bool DoorStillRuns() const {
        auto pid = static_cast<pid_t>(result_.call.pid);
        if (!StillListens(socketPath_, pid)) return false;
        ::poll(nullptr, 0, 100);
        return StillListens(socketPath_, pid);
    }

    void detach() {
        link_.send(wire::Type::Detach);
        end(Outcome::Detached, "");
    }

    void end(Outcome outcome, std::string text) {
        result_.outcome = outcome;
        result_.text = std::move(text);
        done_ = true;
    }

    CallLink& link_;
    std::string socketPath_;
    wire::Mode mode_;
    std::unique_ptr<CursesConsole> console_;
    TextScreen shown_;
    std::optional<std::uint32_t> bells_;
    Attachment result_;
    bool doorSpoke_ = true;  // whether the last wait saw the door's socket readable (or could not tell)
    int shellsAsked_ = 0;  // presses of Alt+D sent that the door has not yet answered with a shell
    bool done_ = false;
};

}  // namespace

Attachment AttachTerminal(const std::string& socketPath, wire::Mode mode) {
    Attachment result;
    if (!HasForegroundTerminal()) {
        result.outcome = Outcome::NoTerminal;
        return result;
    }
    // A stop from outside would leave the sysop's terminal raw under a stopped program (its keys
    // never raise the signal: the terminal is raw): it is ignored. Curses, finding it ignored,
    // also leaves it alone at every drawing, where it would set and restore it twice a key. The
    // sysop's shell gets the default back, as every signal.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGTSTP, &ignore, nullptr);
    CallLink link(socketPath);
    if (!link.send(wire::Type::Hello, wire::HelloBody(mode))) return result;
    // The door lets the terminal in (its status first) or says why not, before anything is drawn.
    auto welcome = link.await(kWelcomePatienceMs);
    if (!welcome) return result;
    if (welcome->type == wire::Type::Refused) {
        result.outcome = Outcome::Refused;
        result.text = welcome->body;
        return result;
    }
    auto status = welcome->type == wire::Type::Status ? wire::ParseStatus(welcome->body) : std::nullopt;
    if (!status) return result;
    result.call = *status;
    Client client(link, socketPath, mode);
    return client.run(result);
}

}  // namespace platform
