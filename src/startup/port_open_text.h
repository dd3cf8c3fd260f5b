#pragma once
// The port-open text of the caller's line, read as a DOS serial driver reads it:
// COMn:speed,parity,databits,stopbits[,options], for example "COM1:2400,N,8,1,CS,DS,CD".
#include <string_view>

#include "platform/line/line_settings.h"

namespace startup {

using platform::PortSettings;

// Reads a port-open text. A text a serial driver would not open throws RunTimeError 52 (bad
// port settings): a port other than COM1 or COM2, a speed that is no positive number, an unknown parity,
// data bits outside 5 to 8, stop bits other than 1 or 2, or an unknown option.
PortSettings ReadPortOpenText(std::string_view text);

}  // namespace startup
