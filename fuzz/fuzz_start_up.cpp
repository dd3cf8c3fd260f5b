// Fuzzes the configuration file and the drop file.
#include <cstddef>
#include <cstdint>

#include "support/fuzz_bodies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testing_support::FuzzStartUp({reinterpret_cast<const char*>(data), size});
    return 0;
}
