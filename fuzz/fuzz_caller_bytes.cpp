// Fuzzes the telnet protocol and the UTF-8 line with bytes from a caller's client.
#include <cstddef>
#include <cstdint>

#include "support/fuzz_bodies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testing_support::FuzzCallerBytes({reinterpret_cast<const char*>(data), size});
    return 0;
}
