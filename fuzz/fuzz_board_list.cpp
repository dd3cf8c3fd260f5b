// Fuzzes another board's list as --import reads it.
#include <cstddef>
#include <cstdint>

#include "support/fuzz_bodies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testing_support::FuzzBoardList({reinterpret_cast<const char*>(data), size});
    return 0;
}
