#include "platform/system/system_log.h"

#include <syslog.h>

#include <string>

namespace platform {

void Syslog::error(std::string_view line) {
    // No LOG_CONS: with no log daemon listening the line is dropped, never written to a terminal.
    ::openlog("norvika-door", LOG_PID | LOG_NDELAY, LOG_USER);
    std::string text(line);
    ::syslog(LOG_ERR, "%s", text.c_str());
    ::closelog();
}

}  // namespace platform
