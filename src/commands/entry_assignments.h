#pragma once
// An entry's fields as the sysop gives them on the command line ("name=Harbor Lights",
// "notes=telnet to harbor.example.org") or answers them on a terminal: UTF-8 turned into code page
// 437, cut to the field's width as a caller's add cuts it.
#include <string>
#include <string_view>
#include <vector>

#include "directory/directory_entry.h"

namespace commands {

struct Assignment {
    directory::Field field;
    std::string cp437;  // the value in code page 437, not yet cut
    std::string utf8;   // the value as given
};

// Reads FIELD=VALUE arguments, the field named as --list --json names it, in any case. An unknown
// field, a value with a control byte or one that is not UTF-8 throws CommandMisused.
std::vector<Assignment> ReadAssignments(const std::vector<std::string>& arguments);

// The value typed as UTF-8 in code page 437 (a character it lacks as "?"); throws CommandMisused,
// naming `field`, for a control byte or bytes that are not UTF-8.
std::string FieldValueOf(directory::Field field, const std::string& utf8);

// Sets each assigned field, cut to its width.
void Apply(const std::vector<Assignment>& assignments, directory::DirectoryEntry& entry);

// What the field keeps of a value that differs from what was given, one line each, shown as the
// terminal shows text (UTF-8 or ASCII look-alikes): the characters code page 437 lacks ("sysop: Ø
// is not in code page 437 and was replaced by ?") and the cut to its width ("baud: 19200 was cut to
// 4 characters: 1920"). None when the field keeps the value as given.
std::vector<std::string> ChangesToFit(const Assignment& assignment, bool utf8);

// Says on standard output, before anything is written, what each value lost to fit its field.
void TellChangesToFit(const std::vector<Assignment>& assignments, bool utf8);

// An entry without a name (empty or blanks) is refused as a misuse, as a caller's add refuses it:
// "an entry needs a name, such as name="Harbor Lights"; nothing changed" (`untouched` last).
void RequireName(const directory::DirectoryEntry& entry, std::string_view untouched);

// Asks for every field on the terminal (standard error, standard input), today's value the default
// that an empty answer keeps; what an answer lost to fit its field is said under it. False when
// the input ended before the last field.
bool AskFields(directory::DirectoryEntry& entry, bool utf8);

}  // namespace commands
