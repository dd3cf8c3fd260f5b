// The soak: a caller goes round the menus ten thousand times; the door's memory must stay where it
// was after the first hundred rounds, and the call must still end cleanly.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "bulletin_check.h"
#include "caller_moves.h"
#include "measurements.h"
#include "process_cost.h"
#include "remote_call.h"
#include "scratch_directory.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 10000;
// Must not be above kRounds, or the first look never happens and the memory goals stay 0.
constexpr int kFirstLook = 100;
// The number of boards prepared, and also the number of entries each bulletin must hold at the
// end.
constexpr int kFullDirectory = 9;
// Also sets the speed goal: 10000 rounds in 120 seconds is about 83.3 per second.
constexpr double kBudgetSeconds = 120;

// Boards 1 to 9: odd ones in area 212, the first three on Wildcat, the others on PCBoard.
Board PreparedBoard(int n) {
    // n has to be a single digit: "212-555-0101" just fills the 12 bytes of the phone field, and a
    // longer number would be cut by RecordOf.
    std::string digit = std::to_string(n);
    return {"SOAK BOARD " + digit, (n % 2 ? "212" : "718") + std::string("-555-010") + digit, "2400",
            "SYSOP " + digit, n <= 3 ? "WILDCAT" : "PCBOARD", "24 HOURS", "PREPARED FOR THE SOAK"};
}


// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, not
// an exception.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One round: an add that the full directory refuses, the whole listing, one search, back.
void Round(RemoteCall& call, int round) {
    TryToAddToAFullDirectory(call);
    ListAll(call, kFullDirectory);
    // The numbers follow from PreparedBoard: boards 1, 3, 5, 7 and 9 are in area 212, which makes
    // five, and boards 4 to 9 are on PCBoard, which makes six. In the first case round is a
    // multiple of 3, so the names asked for are boards 4, 7 and 1 in turn.
    switch (round % 3) {
    case 0: SearchOnce(call, 'B', "board " + std::to_string(round % 9 + 1), 1); break;
    case 1: SearchOnce(call, 'P', "212", 5, 2); break;
    default: SearchOnce(call, 'T', "pcb", 6); break;
    }
}

}  // namespace

void MeasureSoak(Table& table) {
    ScratchDirectory directory("soak");
    {
        // The block closes the stream, so all nine records are in the file before the door starts.
        std::ofstream file(directory.path() / "NORVIKA.DAT", std::ios::binary);
        for (int n = 1; n <= kFullDirectory; ++n) file << RecordOf(PreparedBoard(n));
    }
    RemoteCall call(directory.path(), 1, Bulletins{"SOAK.BBS", "SOAK.SCR"});
    EnterMainMenu(call);

    ProcessCost atFirstLook;
    IoCalls ioAtFirstLook;
    auto start = Clock::now();
    // Declared outside the try block so that the failure row can name the round that broke off.
    int round = 1;
    try {
        for (; round <= kRounds; ++round) {
            Round(call, round);
            if (round == kFirstLook) {
                atFirstLook = CostOf(call.pid());
                ioAtFirstLook = IoCallsOf(call.pid());
            }
        }
    } catch (const BenchFailure& failure) {
        // Leaves a failed row in place of the soak's figures; on return the destructor of call
        // ends the door.
        table.fail("soak", "round " + std::to_string(round) + ": " + failure.what());
        return;
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Costs are read while the door still runs, since its /proc entries go away once it has ended
    // and been reaped. The clock was stopped before, so quitting is not counted in the rounds.
    ProcessCost atEnd = CostOf(call.pid());
    IoCalls ioAtEnd = IoCallsOf(call.pid());
    int status = QuitCall(call, false);

    auto size = fs::file_size(directory.path() / "NORVIKA.DAT");
    int plain = WholeBulletinEntries(ReadFile(directory.path() / "SOAK.BBS"), BulletinKind::Plain);
    int ansi = WholeBulletinEntries(ReadFile(directory.path() / "SOAK.SCR"), BulletinKind::Ansi);
    // Each comparison adds 0 or 1, so 2 means that both bulletins are complete.
    int whole = (plain == kFullDirectory) + (ansi == kFullDirectory);

    table.add({"soak: rounds (add, list 3 pages, search, back)", static_cast<double>(kRounds), {}, kRounds, "rounds",
               Better::Equal});
    table.add({"soak: rounds per second", kRounds / seconds, {}, kRounds / kBudgetSeconds, "per s", Better::Higher});
    table.add({"soak: VmRSS after the last round (goal: as at round 100)", static_cast<double>(atEnd.residentKiB), {},
               static_cast<double>(atFirstLook.residentKiB), "KiB", Better::Equal});
    table.add({"soak: VmStk after the last round (goal: as at round 100)", static_cast<double>(atEnd.stackKiB), {},
               static_cast<double>(atFirstLook.stackKiB), "KiB", Better::Equal});
    // No side is named, so the default applies: up to 4 MiB (4096 KiB) meets the goal.
    table.add({"soak: peak resident memory (VmHWM) after the last round", static_cast<double>(atEnd.residentPeakKiB) / 1024,
               {}, 4.0, "MiB"});
    table.add({"soak: exit status after Q", static_cast<double>(status), {}, 0.0, "status", Better::Equal});
    table.add({"soak: bulletins whole with 9 entries after Q", static_cast<double>(whole), {}, 2.0, "files",
               Better::Equal});
    // Nine records of 166 bytes make 1494; one accepted add would make the file longer.
    table.add({"soak: NORVIKA.DAT size (full: every add refused)", static_cast<double>(size), {}, 1494.0,
               "bytes", Better::Equal});
    char text[240];
    // The first look came after round 100, so the call counts are spread over the 9900 rounds that
    // followed.
    double laterRounds = kRounds - kFirstLook;
    std::snprintf(text, sizeof text,
                  "soak: %d rounds in %.1f s; CPU of the door %.1f s; per round %.0f read and %.0f write calls",
                  kRounds, seconds, static_cast<double>(atEnd.cpuNs) / 1e9,
                  static_cast<double>(ioAtEnd.reads - ioAtFirstLook.reads) / laterRounds,
                  static_cast<double>(ioAtEnd.writes - ioAtFirstLook.writes) / laterRounds);
    table.note(text);
    if (seconds > kBudgetSeconds) table.note("soak: took longer than its budget of 2 minutes");
}

}  // namespace bench
