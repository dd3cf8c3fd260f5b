// Fuzzes the messages of a call's console socket, as the door and an attaching terminal read them.
#include <cstddef>
#include <cstdint>

#include "support/fuzz_bodies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testing_support::FuzzConsoleWire({reinterpret_cast<const char*>(data), size});
    return 0;
}
