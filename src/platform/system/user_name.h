#pragma once
// A user's login name by user id, from the password file itself. The door is linked statically, and
// the C library's own look-up (getpwuid_r) would load the name-service modules of the C library it
// was built with at run time; the door's messages only need the name of a local user.
#include <sys/types.h>

#include <string>
#include <string_view>

namespace platform {

// The name of the first entry of `passwdText` (the password file's lines, name:password:uid:...)
// with this user id; empty when none has it.
std::string UserNameIn(std::string_view passwdText, uid_t uid);

// The name /etc/passwd gives the user id, else "uid N" (a user only a directory service knows).
std::string UserName(uid_t uid);

}  // namespace platform
