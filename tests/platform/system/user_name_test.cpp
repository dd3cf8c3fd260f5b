// A user's name read from the password file's text, as the door reads /etc/passwd.
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/system/user_name.h"

namespace {

const std::string kPasswd =
    "root:x:0:0:root:/root:/bin/bash\n"
    "# a comment:x:1000:\n"
    "+nisuser:x:1000:1000::/home/nis:/bin/sh\n"
    "broken line\n"
    "badid:x:10x:10::/:/bin/sh\n"
    "bbs:x:1000:1000:BBS,,,:/home/bbs:/bin/bash\n"
    "twin:x:1000:1000::/home/twin:/bin/sh\n"
    "nobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin";  // no newline at the end

TEST(UserName, TheFirstEntryWithTheIdNamesTheUser) {
    struct Case {
        uid_t uid;
        std::string name;
    } cases[] = {
        {0, "root"},
        {1000, "bbs"},       // not the comment, the NIS line, nor the later twin
        {65534, "nobody"},   // the last line, without its newline
        {10, ""},            // an id that is no number is no entry
        {4242, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::UserNameIn(kPasswd, c.uid), c.name) << "uid " << c.uid;
    EXPECT_EQ(platform::UserNameIn("", 0), "");
}

TEST(UserName, OfTheRunningUserFromEtcPasswdElseItsNumber) {
    EXPECT_EQ(platform::UserName(0), "root");
    EXPECT_EQ(platform::UserName(4000000000u), "uid 4000000000");
}

}  // namespace
