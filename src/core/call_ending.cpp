#include "core/call_ending.h"

namespace core {

int ExitStatusFor(CallEnding ending) {
    switch (ending) {
    case CallEnding::RunTimeError: return 1;
    case CallEnding::NoConfiguration: return 2;
    default: return 0;
    }
}

}  // namespace core
