#include "directory/screen.h"

namespace directory {

void RunScreens(startup::Door& door, Screen first) {
    for (Screen screen = first;;) screen = screen.run(door);
}

}  // namespace directory
