// Several nodes on one directory file: whole records however many add at once, and whole
// bulletins for whoever reads them while nodes export.
#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "bulletin_check.h"
#include "caller_moves.h"
#include "measurements.h"
#include "remote_call.h"
#include "scratch_directory.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Both runs offer more entries than the directory holds: 16 nodes with 2 adds each make 32, and 8
// nodes make 16, against 9 places. So the goal in each is a directory filled to exactly 9 records.
constexpr int kAddingNodes = 16;
constexpr int kAddsPerNode = 2;
constexpr int kCapacity = 9;
// A full directory is 9 * 166 = 1494 bytes. The two size rows below write 166.0 out themselves, so
// a new record size has to be changed there as well.
constexpr std::size_t kRecordSize = 166;
constexpr int kNodesBesideExport = 8;
constexpr int kLeastExports = 20;
// Outside the adders' numbers, 1 to 8, so the exporting call never shares a node number with one
// of them.
constexpr int kExportingNode = 99;
const Bulletins kSharedBulletins{"NODES.BBS", "NODES.SCR"};

// Node 3's second entry gets the id 03-2. Node and add number together make each entry different,
// which lets LookAtDirectory tell them apart.
Board BoardOf(int node, int add) {
    std::string id = (node < 10 ? "0" : "") + std::to_string(node) + "-" + std::to_string(add);
    return {"NODE " + id + " BOARD", "555-000-" + id, "9600", "SYSOP OF NODE " + id, "GAP", "24H",
            "ADDED BY NODE " + id + " WHILE OTHERS ADD"};
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct DirectoryFacts {
    std::uintmax_t size = 0;
    int records = 0;
    int recordsSent = 0;  // whole records that are one of the entries sent, each counted once
};

// Rebuilds each entry that nodes 1 to `nodes` could have sent and looks up every 166-byte slice of
// the file among them. A record mixed from two entries matches none, so it counts in records but
// not in recordsSent.
DirectoryFacts LookAtDirectory(const fs::path& directory, int nodes) {
    std::set<std::string> sent;
    for (int node = 1; node <= nodes; ++node)
        for (int add = 1; add <= kAddsPerNode; ++add) sent.insert(RecordOf(BoardOf(node, add)));
    std::string bytes = ReadFile(directory / "NORVIKA.DAT");
    DirectoryFacts facts;
    facts.size = bytes.size();
    // The division drops a partial record at the end: 1500 bytes give 9 records, and only the size
    // shows the 6 bytes left over.
    facts.records = static_cast<int>(bytes.size() / kRecordSize);
    std::set<std::string> seen;
    for (int r = 0; r < facts.records; ++r) {
        std::string record = bytes.substr(r * kRecordSize, kRecordSize);
        // insert reports false for a record already seen, so an entry stored twice adds one to
        // recordsSent, not two.
        if (sent.count(record) && seen.insert(record).second) ++facts.recordsSent;
    }
    return facts;
}

// Bits 3 and 5 give "3,5"; no bits at all give "no", so that the note reads "no entries".
std::string Counts(unsigned bits) {
    std::string text;
    for (int n = 0; n < 32; ++n)
        if (bits & (1u << n)) text += (text.empty() ? "" : ",") + std::to_string(n);
    return text.empty() ? "no" : text;
}

// Looks for .tmp anywhere in the name, so a name with more text after it counts too.
int LeftTemporaryFiles(const fs::path& directory) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(directory))
        if (entry.path().filename().string().find(".tmp") != std::string::npos) ++n;
    return n;
}

// Each comparison adds 0 or 1, so 2 means that both bulletins are whole and hold exactly this many
// entries.
int WholeSharedBulletins(const fs::path& directory, int entries) {
    return (WholeBulletinEntries(ReadFile(directory / kSharedBulletins.plain), BulletinKind::Plain) == entries) +
           (WholeBulletinEntries(ReadFile(directory / kSharedBulletins.ansi), BulletinKind::Ansi) == entries);
}

// One node: two adds, each confirmed when every node has its entry ready (with a barrier) or after
// a pause (without), then Q. Its exit status, or -1 with the failure kept.
template <typename BeforeConfirm>
int AddTwiceAndQuit(const fs::path& directory, int node, BeforeConfirm beforeConfirm, std::string& failure) {
    // The failure is caught here because this runs as a thread's work: an exception leaving the
    // thread would end the whole program through std::terminate.
    try {
        RemoteCall call(directory, node, kSharedBulletins);
        EnterMainMenu(call);
        for (int add = 1; add <= kAddsPerNode; ++add) {
            // A node that finds the directory full is told so before the dialogue; it still
            // meets the others before it goes on.
            bool asked = FillAddDialogue(call, BoardOf(node, add));
            beforeConfirm();
            if (asked) ConfirmEntry(call);
        }
        return QuitCall(call, true);
    } catch (const BenchFailure& f) {
        failure = f.what();
        return -1;
    }
}

// The barrier has one round per add. In each round all 16 nodes stop with their dialogue done and
// are let go together, so that their confirmations compete for the 9 places. The directory is
// examined only after every door has quit and every thread is joined.
void SixteenAddingAtOnce(Table& table) {
    ScratchDirectory directory("nodes-adding");
    std::ofstream(directory.path() / "NORVIKA.DAT").close();
    std::barrier ready(kAddingNodes);
    // Both vectors have their full size before the first thread starts, and each thread writes
    // only its own element, so they need no lock.
    std::vector<int> statuses(kAddingNodes, -1);
    std::vector<std::string> failures(kAddingNodes);
    std::vector<std::thread> nodes;
    for (int i = 0; i < kAddingNodes; ++i) {
        // The index is copied because the loop changes it while the threads run; what is captured
        // by reference lives until after the joins.
        nodes.emplace_back([&, i] {
            int arrivals = kAddsPerNode;
            statuses[i] = AddTwiceAndQuit(
                directory.path(), i + 1,
                [&] {
                    // Counted down before the wait, so what is left is the rounds this node has
                    // not joined. A node that breaks off in its second dialogue has 1 left: the
                    // drop stands in for its arrival and lowers the number expected in later
                    // rounds. After both rounds 0 is left and nothing is dropped.
                    --arrivals;
                    ready.arrive_and_wait();
                },
                failures[i]);
            // A node that broke off must not keep the others waiting at the barrier.
            if (arrivals > 0) ready.arrive_and_drop();
        });
    }
    for (auto& t : nodes) t.join();

    int clean = 0;
    for (int i = 0; i < kAddingNodes; ++i) {
        clean += statuses[i] == 0;
        if (!failures[i].empty()) table.note("16 nodes adding: " + failures[i]);
    }
    DirectoryFacts facts = LookAtDirectory(directory.path(), kAddingNodes);
    table.add({"16 nodes adding at once (2 each): records", static_cast<double>(facts.records), {}, kCapacity, "records",
               Better::Equal});
    table.add({"16 nodes adding at once: NORVIKA.DAT size", static_cast<double>(facts.size), {}, kCapacity * 166.0,
               "bytes", Better::Equal});
    table.add({"16 nodes adding at once: records that are one sent", static_cast<double>(facts.recordsSent), {},
               kCapacity, "records", Better::Equal});
    table.add({"16 nodes adding at once: doors ended with status 0", static_cast<double>(clean), {}, kAddingNodes,
               "doors", Better::Equal});
    table.add({"16 nodes quitting at once: bulletins whole, 9 entries",
               static_cast<double>(WholeSharedBulletins(directory.path(), kCapacity)), {}, 2, "files", Better::Equal});
    table.add({"16 nodes quitting at once: temporary files left", static_cast<double>(LeftTemporaryFiles(directory.path())),
               {}, 0, "files", Better::Equal});
}

// Reads both bulletins over and over until told to stop: how often, how often whole.
struct BulletinReader {
    // Only this flag is shared while the reader runs. The counters are plain, so other threads may
    // look at them only after joining the reader.
    std::atomic<bool> stop{false};
    long reads = 0;
    long whole = 0;
    long vanished = 0;  // a bulletin that was there once and then was not
    unsigned entryCountsSeen = 0;  // bit n: a whole bulletin with n entries was read

    void run(const fs::path& directory) {
        bool seen[2] = {false, false};
        while (!stop.load()) {
            const std::string names[2] = {kSharedBulletins.plain, kSharedBulletins.ansi};
            for (int k = 0; k < 2; ++k) {
                std::ifstream in(directory / names[k], std::ios::binary);
                if (!in) {
                    // Adds nothing until the bulletin has been opened once, so the time before the
                    // first export is not counted as a loss.
                    vanished += seen[k];
                    continue;
                }
                seen[k] = true;
                std::ostringstream text;
                text << in.rdbuf();
                ++reads;
                int entries = WholeBulletinEntries(text.str(), k == 0 ? BulletinKind::Plain : BulletinKind::Ansi);
                // A negative count marks a bulletin that is not whole; it stays in reads but not
                // in whole, and that difference is what the table shows.
                if (entries < 0) continue;
                ++whole;
                // Counts above 31 share bit 31, since shifting a 32-bit value by 32 or more is
                // undefined.
                entryCountsSeen |= 1u << std::min(entries, 31);
            }
            std::this_thread::sleep_for(200us);
        }
    }
};

// Three kinds of thread work on one directory: a reader, one node that calls and quits repeatedly,
// and eight adders. They are ended in that order reversed, so the bulletins are read for as long
// as a door may write them.
void ExportingWhileAdding(Table& table) {
    ScratchDirectory directory("nodes-exporting");
    std::ofstream(directory.path() / "NORVIKA.DAT").close();
    BulletinReader reader;
    std::thread readerThread([&] { reader.run(directory.path()); });

    std::atomic<int> addersLeft{kNodesBesideExport};
    int exports = 0;
    int cleanExports = 0;
    std::string exportFailure;
    std::thread exporter([&] {
        try {
            // Goes on while an adder is at work, and up to 20 exports even if the adders finish
            // early. An adder that breaks off with a BenchFailure still lowers addersLeft, so it
            // does not keep this loop going.
            while (addersLeft.load() > 0 || exports < kLeastExports) {
                RemoteCall call(directory.path(), kExportingNode, kSharedBulletins);
                EnterMainMenu(call);
                // Counted before QuitCall, so a call that breaks off while quitting is missing
                // from cleanExports.
                ++exports;
                cleanExports += QuitCall(call, true) == 0;
            }
        } catch (const BenchFailure& f) {
            exportFailure = f.what();
        }
    });
    std::vector<int> statuses(kNodesBesideExport, -1);
    std::vector<std::string> failures(kNodesBesideExport);
    std::vector<std::thread> adders;
    for (int i = 0; i < kNodesBesideExport; ++i) {
        adders.emplace_back([&, i] {
            // Spread over the exports: each entry is confirmed a little after the last.
            auto pause = [i] { std::this_thread::sleep_for(std::chrono::milliseconds(100 + 50 * i)); };
            // Node 1 waits 100 ms before each confirmation, node 8 waits 450 ms.
            statuses[i] = AddTwiceAndQuit(directory.path(), i + 1, pause, failures[i]);
            --addersLeft;
        });
    }
    for (auto& t : adders) t.join();
    exporter.join();
    reader.stop = true;
    readerThread.join();

    // Exporting calls and adders share one count: 20 exports and 8 adders make a goal of 28.
    int clean = cleanExports;
    for (int i = 0; i < kNodesBesideExport; ++i) {
        clean += statuses[i] == 0;
        if (!failures[i].empty()) table.note("exporting while adding: " + failures[i]);
    }
    if (!exportFailure.empty()) table.note("exporting while adding: " + exportFailure);
    DirectoryFacts facts = LookAtDirectory(directory.path(), kNodesBesideExport);
    table.add({"export while 8 nodes add: bulletin reads that were whole", static_cast<double>(reader.whole), {},
               static_cast<double>(reader.reads), "reads", Better::Equal});
    table.add({"export while adding: bulletins gone after being there", static_cast<double>(reader.vanished), {}, 0,
               "reads", Better::Equal});
    table.add({"export while adding: doors ended with status 0", static_cast<double>(clean), {},
               static_cast<double>(exports + kNodesBesideExport), "doors", Better::Equal});
    table.add({"export while adding: records (whole, each one sent)", static_cast<double>(facts.recordsSent), {},
               kCapacity, "records", Better::Equal});
    table.add({"export while adding: NORVIKA.DAT size", static_cast<double>(facts.size), {}, kCapacity * 166.0,
               "bytes", Better::Equal});
    table.note("export while adding: " + std::to_string(exports) + " calls ended with Q on one node beside " +
               std::to_string(kNodesBesideExport) + " adding nodes (which ended with Q too); " +
               std::to_string(reader.reads) + " bulletin reads, whole ones with " + Counts(reader.entryCountsSeen) +
               " entries");
}

}  // namespace

// The first run joins all its threads before the second starts, and each has its own scratch
// directory, so neither disturbs the other's figures.
void MeasureManyNodes(Table& table) {
    SixteenAddingAtOnce(table);
    ExportingWhileAdding(table);
}

}  // namespace bench
