// Fuzzes another board's list as --import reads it, and NORVIKA.SEEN as --probe and --list read it.
#include <cstddef>
#include <cstdint>

#include "support/fuzz_bodies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testing_support::FuzzBoardLists({reinterpret_cast<const char*>(data), size});
    return 0;
}
