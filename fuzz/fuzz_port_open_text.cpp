// Fuzzes the port-open text.
#include <cstddef>
#include <cstdint>

#include "support/fuzz_bodies.h"

// Returns 0 whatever the input, so libFuzzer may keep any of it in its corpus.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testing_support::FuzzPortOpenText({reinterpret_cast<const char*>(data), size});
    return 0;
}
