#pragma once
// The system log, where Linux daemons and BBS hosts report what went wrong.
#include <string_view>

namespace platform {

class SystemLog {
public:
    virtual ~SystemLog() = default;
    // One error line. A machine without a system log loses it and nothing else.
    virtual void error(std::string_view line) = 0;
};

// syslog(3) under the name "norvika-door", with the process id, as a user program.
class Syslog final : public SystemLog {
public:
    void error(std::string_view line) override;
};

}  // namespace platform
