/*
 * Plays the caller as a chain of sends and expects, where each move starts at the prompt an
 * earlier one ended on. EnterMainMenu comes first; when FillAddDialogue returns true, ConfirmEntry
 * has to follow before a move that starts at the main menu; QuitCall ends the call. Listing and
 * searching also count what the door shows and throw BenchFailure when it differs from what was
 * asked for.
 */
#include "caller_moves.h"

namespace bench {
namespace {

int Count(const std::string& text, const std::string& piece) {
    int n = 0;
    // Resumes behind each match, so matches never overlap; piece must not be empty, or the search
    // would not advance.
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
}

constexpr const char* kContinueOrQuit = " to Continue or ";
constexpr const char* kPressEnter = " to continue <--";
constexpr const char* kSearchPrompt = "  ENTER CHOICE >>> ";
constexpr const char* kEntryMark = "     PHONE: ";

}  // namespace

void EnterMainMenu(RemoteCall& call) {
    call.expect(kPressEnter);
    call.send("\r");
    call.expect(kMainMenuPrompt);
}

bool FillAddDialogue(RemoteCall& call, const Board& board) {
    call.send("A\r");
    if (call.expectOneOf({"Do you wish to Add a New BBS to the Listing? (Y/N)", "The BBS Listing is full"}) == 1) {
        call.expect(kMainMenuPrompt);
        return false;
    }
    call.send("Y\r");
    const std::pair<const char*, const std::string*> fields[] = {
        {"BBS NAME: [", &board.name},    {" PHONE NUMBER: XXX-", &board.phone}, {"MAX BAUD RATE: [", &board.baud},
        {"SYSOP NAME: [", &board.sysop}, {"BBS TYPE: [", &board.type},          {"HOURS: [", &board.hours},
        {"NOTES: [", &board.notes}};
    // Each value waits for its own prompt, so the table has to keep the order in which the door
    // asks.
    for (const auto& [ruler, value] : fields) {
        call.expect(ruler);
        call.send(*value + "\r");
    }
    call.expect("Is this alright? (Y/n): ");
    return true;
}

void ConfirmEntry(RemoteCall& call) {
    call.send("Y\r");
    call.expect(kMainMenuPrompt);
}

void TryToAddToAFullDirectory(RemoteCall& call) {
    call.send("A\r");
    call.expect("The BBS Listing is full");
    call.expect(kMainMenuPrompt);
}

void ListAll(RemoteCall& call, int entries) {
    call.send("V\r");
    int shown = 0;
    // Strictly more than 4, because the last page ends with another prompt even when it is full: 8
    // entries make one page here and 4 below, 10 make two here and 2 below.
    while (entries - shown > 4) {
        int page = Count(call.expect(kContinueOrQuit), kEntryMark);
        if (page != 4) throw BenchFailure("a listing page showed " + std::to_string(page) + " entries, not 4");
        shown += 4;
        call.send("\r");
    }
    int last = Count(call.expect(kPressEnter), kEntryMark);
    if (last != entries - shown)
        throw BenchFailure("the last listing page showed " + std::to_string(last) + " entries, not " +
                           std::to_string(entries - shown));
    call.send("\r");
    call.expect(kMainMenuPrompt);
}

void SearchOnce(RemoteCall& call, char how, const std::string& text, int hits, int quitAt) {
    call.send("S\r");
    call.expect(kSearchPrompt);
    call.send(std::string(1, how) + "\r");
    call.expect(how == 'P' ? "ENTER AREA CODE TO SEARCH FOR: " : "ENTER STRING TO SEARCH FOR: ");
    call.send(text + "\r");
    for (int hit = 1; hit <= hits; ++hit) {
        call.expect(kContinueOrQuit);
        // Hits count from 1, so a quitAt of 0 never matches. With hits 3 and quitAt 2 the caller
        // sends Enter, then Q, and a third pause is not awaited.
        bool quit = hit == quitAt;
        call.send(quit ? "Q\r" : "\r");
        if (quit) break;
    }
    std::string rest = call.expect(kSearchPrompt);
    if (Count(rest, kContinueOrQuit) != 0) throw BenchFailure("a search for " + text + " showed more hits than expected");
    call.send("Q\r");
    call.expect(kMainMenuPrompt);
}

int QuitCall(RemoteCall& call, bool hangUpAfter) {
    call.send("Q\r");
    call.expect("Now Returning to BBS");
    // Comes after the farewell has been read and before the wait for the exit status.
    if (hangUpAfter) call.hangUp();
    return call.wait(10000);
}

}  // namespace bench
