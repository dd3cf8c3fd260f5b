#pragma once
// How a failed expectation names a special key: F10, Alt+x.
#include <ostream>

#include "platform/terminal/console.h"

namespace platform {

inline void PrintTo(const SpecialKey& key, std::ostream* out) {
    if (key.isFunction()) {
        *out << 'F' << key.code;
    } else {
        *out << "Alt+" << key.letter();
    }
}

}  // namespace platform
