#include "directory/file_to_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <deque>

namespace directory {
namespace {

constexpr int kMostLinks = 40;  // as the kernel follows at most

[[noreturn]] void Fail(const std::string& path, int error) {
    core::RunTimeError failure(core::FailureNumberForErrno(error), path);
    failure.path = path;
    failure.systemError = error;
    throw failure;
}

[[noreturn]] void Refuse(const std::string& path, const std::string& reason) {
    WriteRefused failure(core::kPermissionDenied, path + " " + reason);
    failure.path = path;
    throw failure;
}

// Whether users other than this one may change what the folder holds: its group or anybody may
// write it, or it belongs to somebody else than this user and root.
bool OthersMayWrite(const struct stat& folder) {
    const uid_t me = ::geteuid();
    return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0 || (folder.st_uid != me && folder.st_uid != 0);
}

// The names of a path, in order; empty ones (of "//" or a trailing "/") left out.
std::deque<std::string> NamesOf(const std::string& path) {
    std::deque<std::string> names;
    for (std::size_t from = 0; from <= path.size();) {
        std::size_t slash = path.find('/', from);
        if (slash == std::string::npos) slash = path.size();
        if (slash > from) names.push_back(path.substr(from, slash - from));
        from = slash + 1;
    }
    return names;
}

// A folder's path for the messages and a name in it.
std::string Within(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// A descriptor that closes itself unless it is taken.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int take() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

int OpenFolderToReach(const char* path) {
    int fd = ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) Fail(path, errno);
    return fd;
}

std::string LinkTarget(int link, const std::string& path, off_t size) {
    std::string target(static_cast<std::size_t>(size > 0 ? size : 255) + 1, '\0');
    ssize_t length = ::readlinkat(link, "", target.data(), target.size());
    if (length < 0) Fail(path, errno);
    target.resize(static_cast<std::size_t>(length));
    return target;
}

}  // namespace

FileToWrite::FileToWrite(const std::string& path) {
    // As the kernel's protected_symlinks does in sticky folders, and further, on every name of the
    // path: each is opened without following it and looked at through that descriptor, so what is
    // looked at is what is followed, and the walk goes on from descriptors, never from names again.
    std::deque<std::string> names = NamesOf(path);
    const bool fromRoot = path.starts_with('/');
    Descriptor at(OpenFolderToReach(fromRoot ? "/" : "."));
    std::string where = fromRoot ? "/" : "";
    int links = 0;
    std::string name = ".";
    while (!names.empty()) {
        name = names.front();
        names.pop_front();
        const bool last = names.empty();
        const std::string here = Within(where, name);
        if (last && (name == "." || name == "..")) break;  // a folder: the write fails on it as on one
        if (name == ".") continue;
        Descriptor next(::openat(at.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0) {
            if (errno == ENOENT && last) break;  // a new file, made where it is named
            if (errno == ENOENT) {
                core::RunTimeError failure(core::kPathNotFound, path);
                failure.path = path;
                failure.systemError = ENOENT;
                throw failure;
            }
            Fail(here, errno);
        }
        struct stat info {};
        if (::fstat(next.get(), &info) != 0) Fail(here, errno);
        if (S_ISLNK(info.st_mode)) {
            const uid_t me = ::geteuid();
            if (info.st_uid != me && info.st_uid != 0)
                Refuse(here, "is a symbolic link of another user (uid " + std::to_string(info.st_uid) +
                                 "); it is not followed");
            struct stat folder {};
            if (::fstat(at.get(), &folder) != 0) Fail(where.empty() ? "." : where, errno);
            if (OthersMayWrite(folder))
                Refuse(here, "is a symbolic link in " + (where.empty() ? std::string(".") : where) +
                                 ", a folder other users may write; it is not followed");
            if (++links > kMostLinks) Fail(path, ELOOP);
            std::string target = LinkTarget(next.get(), here, info.st_size);
            std::deque<std::string> targetNames = NamesOf(target);
            // A link to a folder that ends the path leads to the folder, as "name/" would.
            if (targetNames.empty() || (last && target.ends_with('/'))) targetNames.push_back(".");
            names.insert(names.begin(), targetNames.begin(), targetNames.end());
            if (target.starts_with('/')) {
                at.reset(OpenFolderToReach("/"));
                where = "/";
            }
            continue;
        }
        if (last) {
            if (S_ISBLK(info.st_mode)) Refuse(here, "is a block device; no bulletin is written onto a disk");
            break;
        }
        if (!S_ISDIR(info.st_mode)) Fail(here, ENOTDIR);
        at.reset(next.take());
        where = here;
    }
    name_ = name;
    path_ = Within(where, name_);
    // Read to find what is left of earlier writes and synced after a rename: a descriptor that can.
    int readable = ::openat(at.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    folder_ = readable >= 0 ? readable : at.take();
}

FileToWrite::~FileToWrite() {
    if (folder_ >= 0) ::close(folder_);
}

std::optional<struct stat> FileToWrite::status() const {
    struct stat info {};
    if (::fstatat(folder_, name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return info;
}

}  // namespace directory
