#include "commands/entry_assignments.h"

#include <cstdio>

#include "platform/system/cp437.h"
#include "commands/directory_command_line.h"
#include "commands/entry_text.h"

namespace commands {
namespace {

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
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                           : lead >= 0xF0 && lead <= 0xF4   ? 4
                                                                             : 0;
        if (length == 0 || i + length > text.size()) return false;
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += length;
    }
    return true;
}

}  // namespace

std::string FieldValueOf(directory::Field field, const std::string& utf8) {
    for (char c : utf8) {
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
        std::size_t equals = argument.find('=');
        if (equals == std::string::npos)
            throw CommandMisused("\"" + argument + "\" is no FIELD=VALUE; the fields are " + FieldNames());
        std::string name = LowerCase(argument.substr(0, equals));
        const NamedField* found = nullptr;
        for (const NamedField& named : NamedFields())
            if (name == named.name) found = &named;
        if (!found)
            throw CommandMisused("there is no field \"" + argument.substr(0, equals) + "\"; the fields are " + FieldNames());
        assignments.push_back({found->field, FieldValueOf(found->field, argument.substr(equals + 1))});
    }
    return assignments;
}

void Apply(const std::vector<Assignment>& assignments, directory::DirectoryEntry& entry) {
    for (const Assignment& assignment : assignments) directory::SetField(entry, assignment.field, assignment.cp437);
}

void TellCuts(const std::vector<Assignment>& assignments) {
    for (const Assignment& assignment : assignments) {
        std::size_t width = directory::LayoutOf(assignment.field).width;
        if (assignment.cp437.size() > width)
            std::printf("The %s was cut to its %zu characters.\n", NameOf(assignment.field), width);
    }
}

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
            while ((c = std::fgetc(stdin)) != EOF && c != '\n')
                if (answer.size() < kLongestAnswer) answer += static_cast<char>(c);
            if (c == EOF && answer.empty()) return false;
            while (!answer.empty() && answer.back() == '\r') answer.pop_back();
            if (answer.empty()) break;
            try {
                directory::SetField(entry, named.field, FieldValueOf(named.field, answer));
                break;
            } catch (const CommandMisused& misuse) {
                std::fprintf(stderr, "%s\n", misuse.what());  // asked again
            }
        }
    }
    return true;
}

}  // namespace commands
