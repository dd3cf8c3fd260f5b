#include "commands/json_text.h"

#include <cstdint>

#include "platform/system/cp437.h"

namespace commands {
namespace {

std::string Scalar(const JsonDocument& value) {
    return value.dump(-1, ' ', false, JsonDocument::error_handler_t::replace);
}

// A value on one line: {"a": 1, "b": [2, 3]}.
std::string OnOneLine(const JsonDocument& value) {
    if (value.is_object()) {
        std::string text = "{";
        for (auto member = value.begin(); member != value.end(); ++member) {
            if (member != value.begin()) text += ", ";
            text += Scalar(member.key()) + ": " + OnOneLine(member.value());
        }
        return text + "}";
    }
    if (value.is_array()) {
        std::string text = "[";
        for (std::size_t k = 0; k < value.size(); ++k) text += (k ? ", " : "") + OnOneLine(value[k]);
        return text + "]";
    }
    return Scalar(value);
}

// A list with each item on a line of its own, indented under its member.
std::string ItemPerLine(const JsonDocument& list) {
    if (list.empty()) return "[]";
    std::string text = "[";
    for (std::size_t k = 0; k < list.size(); ++k) text += (k ? ",\n    " : "\n    ") + OnOneLine(list[k]);
    return text + "\n  ]";
}

}  // namespace

std::string Cp437ForJson(std::string_view cp437) {
    std::string text;
    text.reserve(cp437.size());
    for (char c : cp437) {
        auto byte = static_cast<std::uint8_t>(c);
        if (byte < 0x20) text += c;  // the library writes it as its escape
        else platform::AppendCp437AsUtf8(text, byte);
    }
    return text;
}

std::string WrittenJson(const JsonDocument& document) {
    if (!document.is_object() || document.empty()) return OnOneLine(document);
    std::string text = "{";
    for (auto member = document.begin(); member != document.end(); ++member) {
        text += member == document.begin() ? "\n  " : ",\n  ";
        text += Scalar(member.key()) + ": ";
        text += member.value().is_array() ? ItemPerLine(member.value()) : OnOneLine(member.value());
    }
    return text + "\n}";
}

}  // namespace commands
