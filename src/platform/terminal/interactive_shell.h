#pragma once
// The sysop's own shell ($SHELL, else /bin/sh), run interactively on the console's terminal
// until the sysop leaves it, with job control there: as the foreground job on the door's own
// controlling terminal, else in a session of its own with the console's terminal as its
// controlling terminal. The console hands the terminal over and takes it back around it.
#include "platform/system/shell.h"
#include "platform/terminal/console.h"

namespace platform {

class InteractiveShell final : public Shell {
public:
    explicit InteractiveShell(Console& console) : console_(console) {}
    // On a terminal attached from elsewhere the attaching program runs it; does nothing when the
    // console has no terminal.
    void run() override;

private:
    Console& console_;
};

}  // namespace platform
