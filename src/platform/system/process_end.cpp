#include "platform/system/process_end.h"

#include <unistd.h>

#include <cstdio>

namespace platform {

void LeaveProcess(int status) {
    std::fflush(nullptr);
    ::_exit(status);
}

}  // namespace platform
