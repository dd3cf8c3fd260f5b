#include "directory/telnet_address.h"

#include <vector>

namespace directory {
namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHostCharacter(char c) { return IsLetter(c) || IsDigit(c) || c == '-' || c == '.'; }

// What RFC 3986 leaves unreserved, the characters a user name in a link needs no escape for.
bool IsUserCharacter(char c) { return IsLetter(c) || IsDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::vector<std::string_view> Labels(std::string_view host) {
    std::vector<std::string_view> labels;
    labels.reserve(8);  // a host's few labels in one allocation
    std::size_t start = 0;
    for (std::size_t i = 0; i <= host.size(); ++i) {
        if (i == host.size() || host[i] == '.') {
            labels.push_back(host.substr(start, i - start));
            start = i + 1;
        }
    }
    return labels;
}

bool IsIpv4(const std::vector<std::string_view>& labels) {
    if (labels.size() != 4) return false;
    for (std::string_view label : labels) {
        // Three digits at most keep `value` under 1000, so it cannot overflow.
        if (label.empty() || label.size() > 3) return false;
        int value = 0;
        for (char c : label) {
            if (!IsDigit(c)) return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255) return false;
    }
    return true;
}

// A host name as DNS writes one: labels of letters, digits and inner hyphens, up to 63 each.
bool IsHostName(const std::vector<std::string_view>& labels, bool needsDomain) {
    if (labels.size() < (needsDomain ? 2u : 1u)) return false;
    for (std::string_view label : labels) {
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label)
            if (!IsLetter(c) && !IsDigit(c) && c != '-') return false;
    }
    std::string_view last = labels.back();
    if (!needsDomain) return true;
    // A last label of two or more letters keeps numbers such as "3.14" from passing as host names.
    if (last.size() < 2) return false;
    for (char c : last)
        if (!IsLetter(c)) return false;
    return true;
}

// The address that starts at `at`, if one does: the host, then ":port" when a port follows; `end`
// is set after it.
std::optional<std::string> AddressAt(std::string_view text, std::size_t at, bool afterScheme, std::size_t& written) {
    std::size_t end = at;
    while (end < text.size() && IsHostCharacter(text[end])) ++end;
    std::string_view host = text.substr(at, end - at);
    while (!host.empty() && (host.back() == '.' || host.back() == '-')) host.remove_suffix(1);  // a full stop ends a sentence
    end = at + host.size();
    if (host.empty() || host.size() > 253) return std::nullopt;
    // Without the scheme a host has two labels or more (an IPv4 address four): a word without a dot
    // is none, and needs no closer look.
    if (!afterScheme && host.find('.') == std::string_view::npos) return std::nullopt;
    std::vector<std::string_view> labels = Labels(host);
    if (!IsIpv4(labels) && !IsHostName(labels, !afterScheme)) return std::nullopt;
    std::string address(host);
    for (char& c : address) c = Lower(c);
    if (end + 1 < text.size() && text[end] == ':' && IsDigit(text[end + 1])) {
        std::size_t portEnd = end + 1;
        unsigned port = 0;
        while (portEnd < text.size() && IsDigit(text[portEnd]) && port <= 65535) port = port * 10 + static_cast<unsigned>(text[portEnd++] - '0');
        if (port >= 1 && port <= 65535 && (portEnd == text.size() || !IsHostCharacter(text[portEnd]))) {
            address += ':';
            address += std::to_string(port);
            end = portEnd;
        }
    }
    written = end;
    return address;
}

// The user written from `at` up to an "@" ("guest@", "guest:secret@"), and `at` moved after the
// "@"; nothing, and `at` as it was, when no "@" ends the user's characters there.
std::optional<std::string> UserAt(std::string_view text, std::size_t& at) {
    std::size_t end = at;
    while (end < text.size() && (IsUserCharacter(text[end]) || text[end] == ':')) ++end;
    if (end == text.size() || text[end] != '@') return std::nullopt;
    std::string_view user = text.substr(at, end - at);
    user = user.substr(0, user.find(':'));  // the password is never kept
    at = end + 1;
    if (user.empty()) return std::nullopt;
    return std::string(user);
}

}  // namespace

std::optional<std::string> TelnetAddressIn(std::string_view notes) {
    std::optional<TelnetAddressFound> found = FindTelnetAddress(notes);
    if (!found) return std::nullopt;
    return std::move(found->address);
}

std::optional<TelnetAddressFound> FindTelnetAddress(std::string_view notes) {
    // Every address but a host after "telnet://" has a dot.
    const bool hasScheme = notes.find("://") != std::string_view::npos;
    if (!hasScheme && notes.find('.') == std::string_view::npos) return std::nullopt;
    std::size_t end = 0;
    constexpr std::string_view kScheme = "telnet://";
    // Looked for only where some scheme is written.
    for (std::size_t i = 0; hasScheme && i + kScheme.size() <= notes.size(); ++i) {
        bool same = true;
        for (std::size_t k = 0; k < kScheme.size() && same; ++k) same = Lower(notes[i + k]) == kScheme[k];
        if (!same) continue;
        std::size_t hostAt = i + kScheme.size();
        std::optional<std::string> user = UserAt(notes, hostAt);
        if (auto address = AddressAt(notes, hostAt, true, end)) return TelnetAddressFound{std::move(*address), user, i, end - i};
    }
    for (std::size_t i = 0; i < notes.size(); ++i) {
        // A word that starts here: not inside a host name, an e-mail address or a web address's path.
        if (!IsLetter(notes[i]) && !IsDigit(notes[i])) continue;
        if (i > 0 && (IsHostCharacter(notes[i - 1]) || notes[i - 1] == '@' || notes[i - 1] == '/' || notes[i - 1] == ':'))
            continue;
        std::size_t end = i;
        while (end < notes.size() && IsHostCharacter(notes[end])) ++end;
        if (end < notes.size() && (notes[end] == '@' || notes[end] == '/')) continue;
        if (auto address = AddressAt(notes, i, false, end)) return TelnetAddressFound{std::move(*address), std::nullopt, i, end - i};
    }
    return std::nullopt;
}

}  // namespace directory
