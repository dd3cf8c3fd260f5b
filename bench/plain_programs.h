#pragma once
// The pieces of the plain programs the door is measured beside: a pty of their own, its slave in
// raw mode, and a loop that sends back whatever it reads.
#include <string>

namespace bench {

// A new pty's master; its slave's name in `slaveName`. -1 when there is none.
int OpenPtyMaster(std::string& slaveName);
// In a child: the slave opened in raw mode, as the door puts the caller's line; the child ends
// when it cannot.
int OpenRawSlave(const std::string& slaveName);
// In a child: poll, read and write back the same descriptor, until it ends.
[[noreturn]] void EchoForever(int fd);

}  // namespace bench
