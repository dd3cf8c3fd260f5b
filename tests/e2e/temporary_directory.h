#pragma once
// The end-to-end tests start the door in a fresh directory of the tests' own.
#include "support/temporary_directory.h"

namespace e2e {

using testing_support::ReadWholeFile;
using testing_support::TemporaryDirectory;

}  // namespace e2e
