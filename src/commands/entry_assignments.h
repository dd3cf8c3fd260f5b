#pragma once
// An entry's fields as the sysop gives them on the command line ("name=Harbor Lights",
// "notes=telnet to harbor.example.org") or answers them on a terminal: UTF-8 turned into code page
// 437, cut to the field's width as a caller's add cuts it.
#include <string>
#include <vector>

#include "directory/directory_entry.h"

namespace commands {

struct Assignment {
    directory::Field field;
    std::string cp437;  // the value in code page 437, not yet cut
};

// Reads FIELD=VALUE arguments, the field named as --list --json names it, in any case. An unknown
// field, a value with a control byte or one that is not UTF-8 throws CommandMisused.
std::vector<Assignment> ReadAssignments(const std::vector<std::string>& arguments);

// The value typed as UTF-8 in code page 437 (a character it lacks as "?"); throws CommandMisused,
// naming `field`, for a control byte or bytes that are not UTF-8.
std::string FieldValueOf(directory::Field field, const std::string& utf8);

// Sets each assigned field, cut to its width.
void Apply(const std::vector<Assignment>& assignments, directory::DirectoryEntry& entry);

// Says on standard output which values were cut to their field's width.
void TellCuts(const std::vector<Assignment>& assignments);

// Asks for every field on the terminal (standard error, standard input), today's value the default
// that an empty answer keeps. False when the input ended before the last field.
bool AskFields(directory::DirectoryEntry& entry, bool utf8);

}  // namespace commands
