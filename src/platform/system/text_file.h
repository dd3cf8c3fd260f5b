#pragma once
// Sequential text files as DOS reads them: lines ended by CR LF, LF or a lone CR, mixed within a
// file, and a DOS end-of-file byte 26 that ends the file. None of these is part of a line. And the
// words of a line.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How long a whole file may take to read. A path can name a pipe or a terminal that holds its
// data back; the door waits for it, but not for ever.
constexpr std::chrono::milliseconds kLongestFileRead{10000};

// Reads up to maxLines lines of the file. A failure to open or read throws SystemError; a file not read to its end within longestRead of opening it is error 57.
// A line is kept up to maxLineBytes; the rest of it is skipped. A signal that ends the call
// (SIGTERM, a hang-up) ends a wait for data with WaitInterrupted.
std::vector<std::string> ReadTextLines(const std::string& path, std::size_t maxLines,
                                       std::size_t maxLineBytes = 65536,
                                       std::chrono::milliseconds longestRead = kLongestFileRead);

// The words of a line, as blanks, tabs and a CR part them.
std::vector<std::string_view> Words(std::string_view line);

// Appends bytes to a text file, creating it when missing. A file it creates appears with the bytes
// in it or not at all, so a full disk never leaves it empty. Throws SystemError on failure.
void AppendToFile(const std::string& path, const std::string& bytes);

}  // namespace platform
