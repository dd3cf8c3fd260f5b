#pragma once
// What a scripted caller does in the door's menus, each move waiting for the text that shows the
// door has got there.
#include <string>

#include "remote_call.h"

namespace bench {

inline constexpr const char* kMainMenuPrompt = "     Enter Choice >>>";

// From the title screen to the main menu's prompt.
void EnterMainMenu(RemoteCall& call);
// From the main menu through the add dialogue to its "Is this alright?" question; false when the
// directory is full, which the door says before the dialogue, back at the main menu.
bool FillAddDialogue(RemoteCall& call, const Board& board);
// Answers the question with Y: the entry is saved.
void ConfirmEntry(RemoteCall& call);
// A at the main menu of a full directory: the door says so, and the main menu is back.
void TryToAddToAFullDirectory(RemoteCall& call);
// Lists the whole directory of entries boards, four to a page, Enter at every pause.
void ListAll(RemoteCall& call, int entries);
// One search from the main menu: how is B, P or T; hits entries are shown, and the caller quits at
// hit quitAt (0: never); then back to the main menu.
void SearchOnce(RemoteCall& call, char how, const std::string& text, int hits, int quitAt = 0);
// Q at the main menu: the bulletins are written and the call ends; the door's exit status.
// With hangUpAfter the caller hangs up once the farewell is in, as a host that stops reading does.
int QuitCall(RemoteCall& call, bool hangUpAfter);

}  // namespace bench
