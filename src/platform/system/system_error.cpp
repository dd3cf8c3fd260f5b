/*
 * Joins the action, path and errno text into one message, such as "read: Input/output error" for
 * an empty path.
 */
#include "platform/system/system_error.h"

#include <cstring>

namespace platform {

// The base class is initialised first, so the message is complete before the strings are moved
// from.
SystemError::SystemError(Step step, std::string doing, std::string path, int error)
    : std::runtime_error(doing + (path.empty() ? "" : " " + path) + ": " + std::strerror(error)),
      step(step),
      doing(std::move(doing)),
      path(std::move(path)),
      error(error) {}

}  // namespace platform
