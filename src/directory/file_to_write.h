#pragma once
// Where a file the door writes lies: its folder held open and its name in it, reached one name at a
// time with every symbolic link on the way looked at before it is followed, so that nobody else's
// link steers a write into a folder of the sysop's.
#include <sys/stat.h>

#include <optional>
#include <string>

#include "core/run_time_error.h"

namespace directory {

// What FileToWrite refuses, error 70: a symbolic link it does not follow, a block device.
struct WriteRefused : core::RunTimeError {
    using core::RunTimeError::RunTimeError;
};

class FileToWrite {
public:
    // Walks `path` from the working directory (from / for a path that starts so), name by name. A
    // symbolic link, in a folder on the way or the file's own, is followed only when it is this
    // user's or root's and lies in a folder that no other user may write (group or others may write
    // it, or it belongs to another user than this one and root); any other link is WriteRefused, "LINK
    // is a symbolic link ...; it is not followed", and so is a file that is a block device. A folder on
    // the way that is missing is 76; a link chain of more than 40 links, or any other failure of a
    // step, the failure of that step. Nothing is written or made.
    explicit FileToWrite(const std::string& path);
    ~FileToWrite();
    FileToWrite(const FileToWrite&) = delete;
    FileToWrite& operator=(const FileToWrite&) = delete;

    // The folder, open for reading where this user may read it (else only to reach into it).
    int folder() const { return folder_; }
    // The file's name in the folder: the last name of the path, or where its own links lead.
    const std::string& name() const { return name_; }
    // The file as reached, for the messages: the folders walked through and the name.
    const std::string& path() const { return path_; }
    // The file itself, its links not followed; nothing when there is no file of that name yet.
    std::optional<struct stat> status() const;

private:
    int folder_ = -1;
    std::string name_;
    std::string path_;
};

}  // namespace directory
