#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>

#include "e2e/directory_records.h"

namespace e2e {
namespace {

// Blanks go on before the cut, so short, empty and overlong text all come out exactly `width`
// bytes.
std::string Padded(const std::string& text, std::size_t width) { return (text + std::string(width, ' ')).substr(0, width); }

}  // namespace

std::string RecordOf(const BoardFields& b) {
    return Padded(b.name, 30) + Padded(b.phone, 12) + Padded(b.baud, 4) + Padded(b.sysop, 30) + Padded(b.type, 10) +
           Padded(b.hours, 10) + Padded(b.notes, 70);
}

std::string NumberedRecords(int count) {
    std::string bytes;
    // From k = 800 the prefix has four digits, and the 13-character phone loses its last one in
    // the 12-byte field.
    for (int k = 1; k <= count; ++k)
        bytes += RecordOf({"Board " + std::to_string(k), std::to_string(200 + k) + "-555-0100", "2400",
                           "Sysop " + std::to_string(k), "WILDCAT", "24 HRS", ""});
    return bytes;
}

std::string Described(const ToolRun& run) {
    return "status " + (run.status ? std::to_string(*run.status) : std::string("(still running)")) + "\noutput:\n" +
           run.output + "\nerrors:\n" + run.errors;
}

// Close-on-exec keeps a program started later from inheriting the descriptor and, with it, the
// lock.
ForeignLock::ForeignLock(const std::filesystem::path& path) : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    held_ = descriptor_ >= 0 && ::flock(descriptor_, LOCK_EX | LOCK_NB) == 0;
}

ForeignLock::~ForeignLock() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

void ForeignLock::letGo() { ::flock(descriptor_, LOCK_UN); }

bool SaysItWaits(const DoorTool& tool) {
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (tool.errorsSoFar().find("is locked by another program; waiting") == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        ::usleep(10000);
    }
    return true;
}

}  // namespace e2e
