#pragma once
// A fresh directory under the system's temporary directory, removed with everything in it.
#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // The names of every regular file below the directory, relative to it, sorted.
    std::vector<std::string> files() const;

private:
    std::filesystem::path path_;
};

// A whole file's bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

}  // namespace e2e
