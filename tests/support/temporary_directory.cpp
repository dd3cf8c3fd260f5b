/*
 * Gives a test its own directory on disk and reads and writes whole files in it as raw bytes. The
 * derived class also makes that directory current, which is state of the whole process, so two
 * such objects must be destroyed in reverse order of creation.
 */
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "support/temporary_directory.h"

namespace testing_support {
namespace fs = std::filesystem;

TemporaryDirectory::TemporaryDirectory() {
    // mkdtemp overwrites the six X characters in place, so it needs this writable copy.
    std::string pattern = (fs::temp_directory_path() / "norvika-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void TemporaryDirectory::write(const std::string& name, const std::string& bytes) const {
    std::ofstream file(path_ / name, std::ios::binary | std::ios::trunc);
    file << bytes;
    // Flushing brings out buffered write errors; a file that failed to open is caught here as
    // well.
    if (!file.flush()) throw std::runtime_error("cannot write " + (path_ / name).string());
}

std::string TemporaryDirectory::read(const std::string& name) const { return ReadWholeFile(path_ / name); }

bool TemporaryDirectory::exists(const std::string& name) const { return fs::exists(path_ / name); }

std::vector<std::string> TemporaryDirectory::files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(path_))
        if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), path_).string());
    // Directory iteration has no set order, so sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
}

// The base has already created the directory, and previous_ is saved before the change.
CurrentTemporaryDirectory::CurrentTemporaryDirectory() : previous_(fs::current_path()) { fs::current_path(path()); }

CurrentTemporaryDirectory::~CurrentTemporaryDirectory() {
    std::error_code ignored;
    // Runs before the base destructor, so the process has left the directory when it is removed.
    fs::current_path(previous_, ignored);
}

std::string ReadWholeFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace testing_support
