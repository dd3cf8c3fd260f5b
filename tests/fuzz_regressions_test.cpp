// Replays the inputs kept from fuzzing (fuzz/regressions/<target>/) through the targets' own code.
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "support/fuzz_bodies.h"

namespace {

namespace fs = std::filesystem;

TEST(FuzzRegressions, KeptInputsRunCleanly) {
    // Each key is the name of a directory under the regressions root, so inputs in a directory
    // with no entry here are never replayed.
    const std::map<std::string, std::function<void(std::string_view)>> targets{
        {"fuzz_start_up", testing_support::FuzzStartUp},
        {"fuzz_line_input", testing_support::FuzzLineInput},
        {"fuzz_directory_file", testing_support::FuzzDirectoryFile},
        {"fuzz_port_open_text", testing_support::FuzzPortOpenText},
        {"fuzz_chat", testing_support::FuzzChat},
        {"fuzz_caller_bytes", testing_support::FuzzCallerBytes},
        {"fuzz_console_wire", testing_support::FuzzConsoleWire},
        {"fuzz_board_list", testing_support::FuzzBoardList},
        {"fuzz_seen_file", testing_support::FuzzSeenFile},
    };
    fs::path root = fs::path(NORVIKA_SOURCE_DIR) / "fuzz" / "regressions";
    int replayed = 0;
    for (const auto& [name, body] : targets) {
        // A target may have no kept inputs yet; directory_iterator would throw on the missing
        // directory.
        if (!fs::exists(root / name)) continue;
        for (const auto& file : fs::directory_iterator(root / name)) {
            std::ifstream in(file.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            SCOPED_TRACE(file.path().string());
            // The body gets a view of a temporary string that lives only until the call returns,
            // so it must not keep the view.
            body(bytes.str());
            ++replayed;
        }
    }
    // Missing directories are skipped silently, so with a wrong root the loop would run nothing
    // and still pass; the count turns that into a failure.
    EXPECT_GT(replayed, 0);
}

}  // namespace
