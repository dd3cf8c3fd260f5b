#pragma once
// The sysop's console of a call that has no terminal of its own: the call listens on a socket in
// the run directory, and a terminal that attaches there (norvika-door --attach) draws the door's
// screen and gives its keys as the door's own terminal would; views (--watch) only draw it. One
// console at a time, up to 16 views beside it, only the door's own user or root. The door never waits
// on them: a terminal that stops reading gets the latest screen when it reads again, or is let go.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/console.h"
#include "platform/terminal/text_screen.h"
#include "platform/attach/console_wire.h"

namespace platform {

class AttachedConsole final : public Console {
public:
    AttachedConsole();
    ~AttachedConsole() override;
    AttachedConsole(const AttachedConsole&) = delete;
    AttachedConsole& operator=(const AttachedConsole&) = delete;

    // Listens in the run directory from the next present() on (the door's next wait), or at once
    // when no caller waits for the first bytes (a local call); a failure then is thrown.
    void offerAttachment(const CallDescription& call) override;
    void present(const TextScreen& screen) override;
    std::optional<std::string> takeKey() override;
    void trapKeys(const std::vector<SpecialKey>& keys) override;
    std::optional<SpecialKey> takeTrappedKey() override;
    int waitDescriptor() const override { return epoll_; }
    int keyTimeoutMs() const override;
    bool trappedKeyWaiting() const override { return !trappedKeys_.empty(); }
    // Lets every terminal go and stops listening.
    void restore() override;
    // No console attached (views give no keys).
    bool headless() const override { return console_ == nullptr; }
    bool runAttachedShell() override;
    void tellCallEnded(std::string_view how) override;

    // Where the call listens, while it does; empty otherwise.
    const std::string& socketPath() const { return path_; }

private:
    using Clock = std::chrono::steady_clock;
    enum class Role { Greeting, Console, Watcher, Leaving };
    struct Connection;

    bool listenIfOffered();
    void listen();
    void pump();
    void pumpNow();
    void letStalledGo();
    // Takes up to most connections that wait to be accepted.
    void acceptWaiting(int most);
    void readFrom(Connection& connection);
    void hear(Connection& connection, const wire::Message& message);
    void greet(Connection& connection, const std::string& body);
    void take(Connection& connection, const wire::Message& message);
    void say(Connection& connection, wire::Type type, std::string_view body = {});
    void catchUp(Connection& connection);
    void flush(Connection& connection);
    void watchOutput(Connection& connection, bool on);
    void watch(Connection& connection);
    void narrowRoom(Connection& connection);
    void drop(Connection& connection);
    void leave(Connection& connection);
    void sweep();
    std::size_t count(Role role) const;
    void stopListening();
    bool anythingToSend() const;
    std::string statusBody() const;
    const std::string& latestFrame();

    int listener_ = -1;
    int epoll_ = -1;
    pid_t pid_ = 0;  // this process, as the calls' table shows it
    std::string path_;
    CallDescription call_;
    bool offerWaits_ = false;         // offered, and listening from the next present()
    std::uint64_t listenedAtWait_ = 0;  // the door's last wait when the call began to listen
    std::uint64_t pumpedAtWait_ = 0;    // the door's wait after which the epoll set was last asked
    std::string directory_;
    Clock::time_point started_;
    std::vector<std::unique_ptr<Connection>> connections_;
    Connection* console_ = nullptr;
    std::deque<std::string> keys_;
    std::deque<SpecialKey> trappedKeys_;
    std::vector<SpecialKey> trapped_;
    // The latest screen, from the first one presented while listening: a call that is not listening
    // yet (its first bytes still on their way) holds none.
    std::unique_ptr<TextScreen> latest_;
    std::uint64_t serial_ = 0;  // 0 until the first screen
    std::string latestFrame_;   // the latest screen as a message, made when first needed
    bool screenWaits_ = false;   // a new screen waits for its moment (kScreenDelay)
    bool consoleTyped_ = false;  // the door has taken a key of the console since the last screen went
    Clock::time_point changedAt_;  // when it first waited
};

}  // namespace platform
