/*
 * Loops from screen to returned screen; only a routine that does not return ends it.
 */
#include "directory/screen.h"

namespace directory {

void RunScreens(core::Door& door, Screen first) {
    for (Screen screen = first;;) screen = screen.run(door);
}

}  // namespace directory
