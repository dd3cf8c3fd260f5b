#include "platform/system/process_end.h"

#include <unistd.h>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {

void LeaveProcess(int status) {
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's look for lost memory, which exit() would have made: what the call still
    // holds is reachable from here, so only memory that was lost is reported.
    __lsan_do_leak_check();
#endif
    ::_exit(status);
}

}  // namespace platform
