#pragma once
// The end of the process once a call has put back what it changed outside it.
namespace platform {

// Leaves at once with this exit status: the C library's buffered output goes out, and nothing else
// runs (no destructors, no exit handlers). For the end of a call, once the terminals' modes, the
// console's socket and the caller's line are seen to: the kernel takes back the memory and the
// descriptors that are left, without the host of a caller who hung up waiting on their unwinding.
[[noreturn]] void LeaveProcess(int status);

}  // namespace platform
