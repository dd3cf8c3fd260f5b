// Fuzzes NORVIKA.SEEN as --probe, --list and the web page read it: read, written and read back the same.
#include <cstddef>
#include <cstdint>

#include "support/fuzz_bodies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testing_support::FuzzSeenFile({reinterpret_cast<const char*>(data), size});
    return 0;
}
