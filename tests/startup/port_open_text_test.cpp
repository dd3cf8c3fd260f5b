// The port-open text as the serial driver reads it: what it opens, and what it refuses with
// failure 52 before any device is touched.
#include <gtest/gtest.h>

#include "core/run_time_error.h"
#include "startup/port_open_text.h"

namespace {

using platform::Parity;
using startup::ReadPortOpenText;

struct Accepted {
    const char* text;
    const char* port;
    long speed;
    speed_t speedCode;
    Parity parity;
    int dataBits;
    int stopBits;
};

TEST(PortOpenText, OpensWhatTheDoorAndADriverAccept) {
    const Accepted cases[] = {
        {"COM2:2400,N,8,1,CS,DS,CD", "COM2", 2400, B2400, Parity::None, 8, 1},
        {"COM1:2400,E,7,1,CS,DS,CD", "COM1", 2400, B2400, Parity::Even, 7, 1},
        {"COM1:9600,N,8,1,CS,DS,CD", "COM1", 9600, B9600, Parity::None, 8, 1},  // a locked speed
        {"COM1:300,O,5,2", "COM1", 300, B300, Parity::Odd, 5, 2},
        {"COM2:115200,M,6,1,CS0,DS0,CD0,RS,OP0,RB512,TB512,BIN", "COM2", 115200, B115200, Parity::Mark, 6, 1},
        {"COM1:4000000,S,8,1,ASC,PE", "COM1", 4000000, B4000000, Parity::Space, 8, 1},
        {"COM1:50,n,8,1,cs,ds,cd", "COM1", 50, B50, Parity::None, 8, 1},
        {"com2:19200,e,7,1", "COM2", 19200, B19200, Parity::Even, 7, 1},
        {"COM1:9600 ,N,8,1,CS,DS,CD", "COM1", 9600, B9600, Parity::None, 8, 1},  // a blank after a locked speed
        {"COM1:02400,N,8,1", "COM1", 2400, B2400, Parity::None, 8, 1},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.text);
        platform::PortSettings s = ReadPortOpenText(c.text);
        EXPECT_EQ(s.port, c.port);
        EXPECT_EQ(s.speed, c.speed);
        EXPECT_EQ(s.speedCode, c.speedCode);
        EXPECT_EQ(platform::BitsPerSecond(s.speedCode), c.speed);
        EXPECT_EQ(s.parity, c.parity);
        EXPECT_EQ(s.dataBits, c.dataBits);
        EXPECT_EQ(s.stopBits, c.stopBits);
    }
}

TEST(PortOpenText, ModemRatesNoTerminalDeviceTakesAreRecordedWithoutASpeedCode) {
    for (long rate : {14400L, 28800L, 33600L, 12345L}) {
        platform::PortSettings s = ReadPortOpenText("COM1:" + std::to_string(rate) + ",N,8,1,CS,DS,CD");
        EXPECT_EQ(s.speed, rate);
        EXPECT_EQ(s.speedCode, B0) << rate;  // a serial device refuses it when it is opened
    }
}

TEST(PortOpenText, OptionsThatChangeWhatTheLineDoes) {
    platform::PortSettings plain = ReadPortOpenText("COM1:2400,E,7,1,CS,DS,CD");
    EXPECT_FALSE(plain.lineFeedAfterReturn);
    EXPECT_FALSE(plain.suppressRts);
    EXPECT_FALSE(plain.checkParity);
    platform::PortSettings all = ReadPortOpenText("COM1:2400,E,7,1,LF,RS,PE");
    EXPECT_TRUE(all.lineFeedAfterReturn);
    EXPECT_TRUE(all.suppressRts);
    EXPECT_TRUE(all.checkParity);
}

TEST(PortOpenText, RefusesWhatNoDriverOpens) {
    const char* const refused[] = {
        "COM1::2400,N,8,1,CS,DS,CD",  // two colons: a Wildcat port line "COM1:" plus the door's colon
        "COM1:2400:N,8,1",
        ":2400,N,8,1,CS,DS,CD",  // empty port line of a short drop file
        "COM3:2400,N,8,1,CS,DS,CD",
        "COM0:2400,N,8,1",
        "COM12:2400,N,8,1",
        "COM:2400,N,8,1",
        "LPT1:2400,N,8,1",
        "COM1 2400,N,8,1",  // no colon
        "COM1",
        "",
        "COM1:0,N,8,1",
        "COM1:-2400,N,8,1",
        "COM1:,N,8,1,CS,DS,CD",  // no rate in the drop file
        "COM1:NONE,N,8,1",
        "COM1:99999999999999999999,N,8,1",
        "COM1:2400,X,8,1,CS,DS,CD",  // parity
        "COM1:2400,,8,1",
        "COM1:2400,NE,8,1",
        "COM1:2400,N,9,1",  // data bits
        "COM1:2400,N,4,1",
        "COM1:2400,N,8,3",  // stop bits
        "COM1:2400,N,8,0",
        "COM1:2400,N,8,1.5",
        "COM1:2400,N,8",  // fields missing
        "COM1:2400",
        "COM1:",
        "COM1:2400,N,8,1,XX",  // options
        "COM1:2400,N,8,1,CS,,CD",
        "COM1:2400,N,8,1,CSX",
        "COM1:2400,N,8,1,CS99999",
        "COM1:2400,N,8,1,LF5",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        try {
            ReadPortOpenText(text);
            ADD_FAILURE() << "accepted";
        } catch (const core::RunTimeError& error) {
            EXPECT_EQ(error.number, core::kBadPortSettings);
        }
    }
}

}  // namespace
