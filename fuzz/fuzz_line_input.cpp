// Fuzzes line input with a caller's keystrokes.
#include <cstddef>
#include <cstdint>

#include "support/fuzz_bodies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testing_support::FuzzLineInput({reinterpret_cast<const char*>(data), size});
    return 0;
}
