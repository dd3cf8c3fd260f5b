#pragma once
// JSON written through nlohmann's library, as the sysop's commands print it: always UTF-8 (a byte
// that is no UTF-8 becomes U+FFFD), a document's members one a line, each item of a list on a line
// of its own.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace commands {

using JsonDocument = nlohmann::ordered_json;

// Code page 437 text as a JSON string's characters: UTF-8, control bytes kept for JSON's escapes.
std::string Cp437ForJson(std::string_view cp437);

// Text that should be UTF-8 as a JSON string, quotes and all: a byte that is no UTF-8 as U+FFFD.
std::string JsonQuoted(std::string_view utf8);

// The document as the commands print it, without a last line end.
std::string WrittenJson(const JsonDocument& document);

}  // namespace commands
