#pragma once
// A door started on a pty of its own, as a sysop's terminal would run it, for measuring.
#include <sys/types.h>

#include <string>
#include <vector>

namespace bench {

class PtyChild {
public:
    // Starts the program with the arguments in directory, on an 80 x 25 pty, with extra
    // environment entries ("NAME=value").
    PtyChild(const std::string& program, const std::vector<std::string>& args, const std::string& directory,
             const std::vector<std::string>& environment = {});
    ~PtyChild();
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;

    pid_t pid() const { return pid_; }
    int master() const { return master_; }
    // Reads what the child wrote for up to ms milliseconds; returns the bytes.
    std::string drain(int ms);
    // Reads until the text appears or ms pass; whether it appeared.
    bool waitFor(const std::string& text, int ms);
    void send(const std::string& bytes);
    // Waits for the child to end; its exit status, or -1.
    int wait(int ms);

private:
    pid_t pid_ = -1;
    int master_ = -1;
    std::string seen_;
};

}  // namespace bench
