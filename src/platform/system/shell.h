#pragma once
// The command interpreter the sysop drops into.
namespace platform {

class Shell {
public:
    virtual ~Shell() = default;
    // Runs the interpreter interactively on the console until the sysop leaves it.
    virtual void run() = 0;
};

}  // namespace platform
