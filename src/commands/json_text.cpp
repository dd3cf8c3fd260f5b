#include "commands/json_text.h"

#include <algorithm>
#include <cstdint>

#include "platform/system/cp437.h"

namespace commands {
namespace {

// The library's own serializer, made once for the whole document: it escapes every string as JSON
// wants and puts U+FFFD for a byte that is no UTF-8. (Each dump() of a value would make another,
// with a fresh 512-byte indent of its own.)
class Layout {
public:
    explicit Layout(std::string& text)
        : serializer_(nlohmann::detail::output_adapter<char>(text), ' ', JsonDocument::error_handler_t::replace),
          text_(text) {}

    // A value on one line: {"a": 1, "b": [2, 3]}.
    void onOneLine(const JsonDocument& value) {
        if (value.is_object()) {
            text_ += '{';
            for (auto member = value.begin(); member != value.end(); ++member) {
                if (member != value.begin()) text_ += ", ";
                key(member.key());
                onOneLine(member.value());
            }
            text_ += '}';
        } else if (value.is_array()) {
            text_ += '[';
            for (std::size_t k = 0; k < value.size(); ++k) {
                if (k) text_ += ", ";
                onOneLine(value[k]);
            }
            text_ += ']';
        } else {
            serializer_.dump(value, false, false, 0);
        }
    }

    // A list with each item on a line of its own, indented under its member.
    void itemPerLine(const JsonDocument& list) {
        if (list.empty()) {
            text_ += "[]";
            return;
        }
        text_ += '[';
        for (std::size_t k = 0; k < list.size(); ++k) {
            text_ += k ? ",\n    " : "\n    ";
            onOneLine(list[k]);
        }
        text_ += "\n  ]";
    }

    void key(const std::string& name) {
        // The commands' own names ("number", "last_tried") need no escape; any other goes through
        // the serializer.
        bool plain = std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        });
        if (plain) {
            text_.append(1, '"').append(name).append("\": ");
            return;
        }
        name_ = name;
        serializer_.dump(name_, false, false, 0);
        text_ += ": ";
    }

private:
    nlohmann::detail::serializer<JsonDocument> serializer_;
    std::string& text_;
    JsonDocument name_ = "";
};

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

std::string JsonQuoted(std::string_view utf8) {
    return JsonDocument(std::string(utf8)).dump(-1, ' ', false, JsonDocument::error_handler_t::replace);
}

std::string WrittenJson(const JsonDocument& document) {
    std::string text;
    Layout layout(text);
    if (!document.is_object() || document.empty()) {
        layout.onOneLine(document);
        return text;
    }
    text += '{';
    for (auto member = document.begin(); member != document.end(); ++member) {
        text += member == document.begin() ? "\n  " : ",\n  ";
        layout.key(member.key());
        if (member.value().is_array()) layout.itemPerLine(member.value());
        else layout.onOneLine(member.value());
    }
    text += "\n}";
    return text;
}

}  // namespace commands
