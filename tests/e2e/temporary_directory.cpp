/*
 * Gives a test a directory of its own under the system's temporary directory and removes it with
 * everything in it when the object goes. Names passed to the methods are relative to that
 * directory, and files() gives them back in the same form.
 */
#include "e2e/temporary_directory.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace e2e {

TemporaryDirectory::TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "norvika-e2e-XXXXXX").string();
    // mkdtemp() overwrites the X's in place, so pattern holds the real name only after the call.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    // With an error code remove_all() reports a failure instead of throwing it out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void TemporaryDirectory::write(const std::string& name, const std::string& bytes) const {
    std::ofstream file(path_ / name, std::ios::binary | std::ios::trunc);
    file << bytes;
    // Small writes stay in the stream's buffer, so a failure may show only at the flush.
    if (!file.flush()) throw std::runtime_error("cannot write " + (path_ / name).string());
}

std::string TemporaryDirectory::read(const std::string& name) const { return ReadWholeFile(path_ / name); }

bool TemporaryDirectory::exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

std::vector<std::string> TemporaryDirectory::files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_))
        if (entry.is_regular_file()) names.push_back(std::filesystem::relative(entry.path(), path_).string());
    // Directory iteration has no set order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    // A file that cannot be opened reads as an empty string, just as an empty file does.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace e2e
