#include "directory/screen.h"
#include "startup/end_call.h"

namespace directory {

Screen MainMenu(startup::Door& door) { startup::CloseDoor(door); }

}  // namespace directory
