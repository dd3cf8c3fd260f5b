/*
 * Makes an empty directory under the system's temporary path and deletes it with its contents when
 * the object goes out of scope.
 */
#include <unistd.h>

#include "scratch_directory.h"

namespace bench {
namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory(const std::string& name)
    : path_(fs::temp_directory_path() / ("norvika-bench-" + std::to_string(::getpid()) + "-" + name)) {
    // Clears what an earlier object with the same process id and name left.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

ScratchDirectory::~ScratchDirectory() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

}  // namespace bench
