#pragma once
// The directory as a call opens it: waiting for a lock that another program holds is one of the
// door's waits, which a hang-up or the host's request to end cuts short.
#include "directory/directory_file.h"

namespace core { struct Door; }

namespace directory {

// NORVIKA.DAT, opened for the screens of the call.
DirectoryFile OpenDirectory(core::Door& door);
// How the call waits for a lock on NORVIKA.DAT that another program holds.
LockWait CallLockWait(core::Door& door);

}  // namespace directory
