/*
 * Checks the termios settings of a line against what a test expects and returns gtest assertion
 * results, whose failures print the flag words in octal. One check looks at a single set of modes
 * for raw 8-bit operation. The other two compare a pair, and the looser one masks a bit in its own
 * copies before handing them to the strict one.
 */
#include <cstring>

#include "e2e/line_modes.h"

namespace e2e {

testing::AssertionResult IsRawEightBitLine(const termios& modes) {
    // One flag of a group is enough to fail. The groups are tested in turn, so the message names
    // just the first that is wrong.
    if (modes.c_lflag & (ICANON | ECHO | ISIG | IEXTEN))
        return testing::AssertionFailure() << "line editing, echo or signals still on (c_lflag " << std::oct
                                           << modes.c_lflag << ")";
    if (modes.c_iflag & (ICRNL | INLCR | IGNCR | IXON | ISTRIP))
        return testing::AssertionFailure() << "input still translated (c_iflag " << std::oct << modes.c_iflag << ")";
    if (modes.c_oflag & OPOST)
        return testing::AssertionFailure() << "output still processed (c_oflag " << std::oct << modes.c_oflag << ")";
    // CSIZE is a field of several bits, so the whole field is compared with CS8; on Linux CS7
    // shares a bit with CS8.
    if ((modes.c_cflag & CSIZE) != CS8 || (modes.c_cflag & PARENB))
        return testing::AssertionFailure() << "not 8 data bits without parity (c_cflag " << std::oct << modes.c_cflag
                                           << ")";
    if (!(modes.c_cflag & CLOCAL) || (modes.c_cflag & CRTSCTS))
        return testing::AssertionFailure() << "waits on modem lines or flow control (c_cflag " << std::oct
                                           << modes.c_cflag << ")";
    return testing::AssertionSuccess();
}

testing::AssertionResult AreSameModes(const termios& expected, const termios& actual) {
    if (expected.c_iflag == actual.c_iflag && expected.c_oflag == actual.c_oflag &&
        expected.c_cflag == actual.c_cflag && expected.c_lflag == actual.c_lflag &&
        std::memcmp(expected.c_cc, actual.c_cc, sizeof expected.c_cc) == 0 &&
        cfgetispeed(&expected) == cfgetispeed(&actual) && cfgetospeed(&expected) == cfgetospeed(&actual))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << std::oct << "modes left (iflag " << actual.c_iflag << ", oflag "
                                       << actual.c_oflag << ", cflag " << actual.c_cflag << ", lflag "
                                       << actual.c_lflag << ") differ from those found (iflag " << expected.c_iflag
                                       << ", oflag " << expected.c_oflag << ", cflag " << expected.c_cflag
                                       << ", lflag " << expected.c_lflag << ")";
}

testing::AssertionResult AreRestoredModes(const termios& found, const termios& left) {
    termios expected = found;
    termios actual = left;
    // Cleared on both sides, the bit compares equal whichever side had it set.
    expected.c_cflag &= ~HUPCL;
    actual.c_cflag &= ~HUPCL;
    return AreSameModes(expected, actual);
}

}  // namespace e2e
