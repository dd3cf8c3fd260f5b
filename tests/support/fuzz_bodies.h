#pragma once
// What each fuzz target does with one input; the regression test replays kept inputs through the
// same code.
#include <string_view>

namespace testing_support {

// The input split at the first NUL byte into a configuration file and a drop file; a door starts on them.
void FuzzStartUp(std::string_view input);
// Bursts of caller keystrokes, split at NUL, read by prompt after prompt.
void FuzzLineInput(std::string_view input);
// A directory file of any bytes, listed, searched three ways and exported.
void FuzzDirectoryFile(std::string_view input);
// A port-open text as a serial driver reads it.
void FuzzPortOpenText(std::string_view input);
// Bytes from the caller and keys from the sysop in a chat: the input's first half is the caller's.
void FuzzChat(std::string_view input);
// Bytes from a caller's client, in packets of 1 to 16 bytes, through the telnet protocol and
// through the UTF-8 line.
void FuzzCallerBytes(std::string_view input);
// A stream of console messages, as either end of a call's console socket may receive it: cut into
// messages and every body read as each message would be.
void FuzzConsoleWire(std::string_view input);

// Another board's list of any bytes, told apart as JSON, records, CSV or a SyncTERM dialing
// directory, or refused.
void FuzzBoardList(std::string_view input);

// A NORVIKA.SEEN of any bytes: read, written and read again, the same records.
void FuzzSeenFile(std::string_view input);

}  // namespace testing_support
