#pragma once
// What the door under test can do yet. The console and the serial driver land separately; until
// they do, the tests that need them are skipped with the reason, so a build without them stays green
// while a build with them must pass every test.
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace e2e {

// Why the door draws nothing on the sysop's terminal, or nothing when it draws there.
std::optional<std::string> MissingConsole();
// Why the door cannot open a serial port, or nothing when it can.
std::optional<std::string> MissingSerialDriver();

}  // namespace e2e

#define E2E_NEEDS_CONSOLE()                                                    \
    do {                                                                       \
        if (auto why = ::e2e::MissingConsole()) GTEST_SKIP() << *why;          \
    } while (false)

#define E2E_NEEDS_SERIAL_DRIVER()                                              \
    do {                                                                       \
        if (auto why = ::e2e::MissingSerialDriver()) GTEST_SKIP() << *why;     \
    } while (false)
