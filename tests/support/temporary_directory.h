#pragma once
// A fresh directory under the system's temporary directory, removed with everything in it: the
// one the scenario tests work in and the one an end-to-end test starts the door in.
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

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

// A fresh directory that is the process's current directory for the life of the object, as the
// door's is: it works in the directory it was started in.
class CurrentTemporaryDirectory : public TemporaryDirectory {
public:
    CurrentTemporaryDirectory();
    ~CurrentTemporaryDirectory();

private:
    std::filesystem::path previous_;
};

// A whole file's bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

}  // namespace testing_support
