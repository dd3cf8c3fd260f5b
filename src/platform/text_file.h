#pragma once
// Sequential text files as DOS reads them: lines ended by CR LF, LF or a lone CR, mixed within a
// file, and a DOS end-of-file byte 26 that ends the file. None of these is part of a line.
#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// Reads up to maxLines lines of the file. A failure to open or read throws SystemError.
// A line is kept up to maxLineBytes; the rest of it is skipped.
std::vector<std::string> ReadTextLines(const std::string& path, std::size_t maxLines,
                                       std::size_t maxLineBytes = 65536);

// Appends bytes to a text file, creating it when missing. A file it creates appears with the bytes
// in it or not at all, so a full disk never leaves it empty. Throws SystemError on failure.
void AppendToFile(const std::string& path, const std::string& bytes);

}  // namespace platform
