/*
 * Checks typed UTF-8 values, converts them to code page 437, puts them into a directory entry and
 * tells what was lost. Command-line words go through ReadAssignments, which accepts the whole list
 * before Apply can touch an entry; terminal answers go through AskFields, which sets each field as
 * soon as its answer is accepted. Both use FieldValueOf to check and convert, and ChangesToFit for
 * the report. An Assignment keeps the typed text beside the converted one, because the report
 * names characters that the conversion has already replaced.
 */
#include "commands/entry_assignments.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

#include "platform/system/cp437.h"
#include "platform/terminal/terminal_text.h"
#include "commands/directory_command_line.h"
#include "commands/entry_text.h"

namespace commands {
namespace {

// Maps only A to Z, whatever the locale, so the bytes of a UTF-8 character pass unchanged.
std::string LowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

std::string FieldNames() {
    std::string names;
    for (const NamedField& named : NamedFields()) names += (names.empty() ? "" : ", ") + std::string(named.name);
    return names;
}

// Whether the bytes are UTF-8 as RFC 3629 writes it: no overlong forms, no surrogates, at most U+10FFFF.
bool IsUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        // A continuation byte (0x80 to 0xBF) cannot lead, and 0xC0 or 0xC1 could only start an
        // overlong form; these and leads above 0xF4 get length 0.
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                           : lead >= 0xF0 && lead <= 0xF4   ? 4
                                                                             : 0;
        // Checked before the inner loop, which reads text[i + k] without a bound of its own.
        if (length == 0 || i + length > text.size()) return false;
        // The shift leaves the lead's payload bits: 0x1F, 0x0F or 0x07 for two, three or four
        // bytes. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // The lead alone does not rule these out: E0 9F BF decodes to 0x7FF, which fits in two
        // bytes, so it is refused.
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += length;
    }
    return true;
}

// The code points of text that is UTF-8, one for each byte Cp437FromUtf8 makes of it.
std::vector<char32_t> CodePointsOf(std::string_view utf8) {
    std::vector<char32_t> codes;
    for (std::size_t i = 0; i < utf8.size();) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        // Tells lengths apart by the lead alone, which is right only for text that IsUtf8 has
        // accepted.
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        codes.push_back(code);
        i += length;
    }
    return codes;
}

bool InCodePage437(char32_t code) {
    if (code < 0x80) return true;
    std::optional<std::uint8_t> byte = platform::Cp437FromUnicode(code);
    // A lookup that gives a byte below 0x80 counts as missing, the same as no result.
    return byte && *byte >= 0x80;
}

// A character as the sysop's terminal can show it: itself in a UTF-8 locale, its number where it
// would not show as itself (another locale, a control or a mark that joins the one before).
std::string Shown(char32_t code, bool utf8) {
    bool invisible = (code >= 0x80 && code <= 0x9F) || (code >= 0x300 && code <= 0x36F) || (code >= 0x200B && code <= 0x200F) ||
                     (code >= 0x2028 && code <= 0x202E) || (code >= 0x2060 && code <= 0x206F) || code == 0xFEFF ||
                     (code >= 0xFE00 && code <= 0xFE0F);
    char text[16];
    if (!utf8 || invisible) {
        std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
        return text;
    }
    std::string out;
    // There is no one-byte form here: the caller passes only codes InCodePage437 turned down, so
    // 0x80 or more. U+00D8 becomes C3 here and 98 from the shared last byte below.
    if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (code & 0x3F));
    return out;
}

}  // namespace

std::string FieldValueOf(directory::Field field, const std::string& utf8) {
    for (char c : utf8) {
        // Where char is signed, a byte such as 0xC3 is negative and would pass for a control byte
        // without this cast.
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", byte);
            throw CommandMisused(std::string("the ") + NameOf(field) + " holds the control byte " + hex +
                                 ", which no caller could type; nothing changed");
        }
    }
    if (!IsUtf8(utf8)) throw CommandMisused(std::string("the ") + NameOf(field) + " is not UTF-8 text; nothing changed");
    return platform::Cp437FromUtf8(utf8);
}

std::vector<Assignment> ReadAssignments(const std::vector<std::string>& arguments) {
    std::vector<Assignment> assignments;
    for (const std::string& argument : arguments) {
        // The first equals sign splits, so a value may hold more of them: "notes=a=b" sets notes
        // to "a=b", and "notes=" gives an empty value.
        std::size_t equals = argument.find('=');
        if (equals == std::string::npos)
            throw CommandMisused("\"" + argument + "\" is no FIELD=VALUE; the fields are " + FieldNames());
        std::string name = LowerCase(argument.substr(0, equals));
        const NamedField* found = nullptr;
        for (const NamedField& named : NamedFields())
            if (name == named.name) found = &named;
        if (!found)
            throw CommandMisused("there is no field \"" + argument.substr(0, equals) + "\"; the fields are " + FieldNames());
        std::string value = argument.substr(equals + 1);
        assignments.push_back({found->field, FieldValueOf(found->field, value), value});
    }
    return assignments;
}

// Goes in argument order, so a field given twice ends with its last value.
void Apply(const std::vector<Assignment>& assignments, directory::DirectoryEntry& entry) {
    for (const Assignment& assignment : assignments) directory::SetField(entry, assignment.field, assignment.cp437);
}

// Looks at the entry as it stands, so it has to run after the assignments it is meant to judge.
void RequireName(const directory::DirectoryEntry& entry, std::string_view untouched) {
    if (Unpadded(entry.field(directory::Field::bbsName)).empty())
        throw CommandMisused("an entry needs a name, such as name=\"Harbor Lights\"; " + std::string(untouched));
}

std::vector<std::string> ChangesToFit(const Assignment& assignment, bool utf8) {
    std::vector<std::string> changes;
    std::string name = NameOf(assignment.field);
    std::size_t width = directory::LayoutOf(assignment.field).width;
    // Only what the field keeps counts: a character cut off was not replaced.
    std::vector<char32_t> codes = CodePointsOf(assignment.utf8);
    std::vector<char32_t> missing;
    // One code point makes one byte, so the index can be held against the field's width. A
    // character that occurs twice is listed once.
    for (std::size_t k = 0; k < codes.size() && k < width; ++k)
        if (!InCodePage437(codes[k]) && std::find(missing.begin(), missing.end(), codes[k]) == missing.end())
            missing.push_back(codes[k]);
    if (!missing.empty()) {
        std::string list;
        // Three characters read "a, b and c"; two read "a and b".
        for (std::size_t k = 0; k < missing.size(); ++k)
            list += (k == 0 ? "" : k + 1 == missing.size() ? " and " : ", ") + Shown(missing[k], utf8);
        changes.push_back(name + ": " + list + (missing.size() == 1 ? " is" : " are") + " not in code page 437 and " +
                          (missing.size() == 1 ? "was" : "were") + " replaced by ?");
    }
    // substr stops at the end of a short value, so kept is never longer than the value and the
    // next substr cannot throw.
    std::string_view kept = std::string_view(assignment.cp437).substr(0, width);
    std::string_view lost = std::string_view(assignment.cp437).substr(kept.size());
    // Losing only blanks is no change worth telling, since Unpadded drops trailing blanks anyway:
    // "1920 " in a field of four gives no line.
    if (lost.find_first_not_of(' ') != std::string_view::npos) {
        // The value as typed where the terminal shows UTF-8; as the field would show it elsewhere.
        std::string given = utf8 ? platform::PrintableForTerminal(assignment.utf8) : ForTerminal(assignment.cp437, utf8);
        changes.push_back(name + ": " + given + " was cut to " + std::to_string(width) + " characters: " +
                          ForTerminal(Unpadded(kept), utf8));
    }
    return changes;
}

void TellChangesToFit(const std::vector<Assignment>& assignments, bool utf8) {
    for (const Assignment& assignment : assignments)
        for (const std::string& change : ChangesToFit(assignment, utf8)) std::printf("%s\n", change.c_str());
}

// Writes into the entry as it goes, so a false return leaves the answers given so far in it; the
// caller must not take it for untouched.
bool AskFields(directory::DirectoryEntry& entry, bool utf8) {
    constexpr std::size_t kLongestAnswer = 4096;
    for (const NamedField& named : NamedFields()) {
        for (;;) {
            std::string today = ForTerminal(Unpadded(entry.field(named.field)), utf8);
            std::size_t width = directory::LayoutOf(named.field).width;
            std::fprintf(stderr, "%s (up to %zu characters) [%s]: ", named.name, width, today.c_str());
            std::fflush(stderr);
            std::string answer;
            int c;
            // Reads to the end of the line even past the limit, dropping the excess, or the rest
            // would become the answer to the next prompt. c is an int so that EOF differs from
            // every byte.
            while ((c = std::fgetc(stdin)) != EOF && c != '\n')
                if (answer.size() < kLongestAnswer) answer += static_cast<char>(c);
            // A last line without a newline still counts as an answer; the next prompt then finds
            // the end.
            if (c == EOF && answer.empty()) return false;
            while (!answer.empty() && answer.back() == '\r') answer.pop_back();
            if (answer.empty()) break;
            // FieldValueOf throws before SetField runs, so a refused answer leaves the field as it
            // was.
            try {
                Assignment assignment{named.field, FieldValueOf(named.field, answer), answer};
                directory::SetField(entry, named.field, assignment.cp437);
                for (const std::string& change : ChangesToFit(assignment, utf8)) std::fprintf(stderr, "%s\n", change.c_str());
                break;
            } catch (const CommandMisused& misuse) {
                std::fprintf(stderr, "%s\n", misuse.what());  // asked again
            }
        }
    }
    return true;
}

}  // namespace commands
