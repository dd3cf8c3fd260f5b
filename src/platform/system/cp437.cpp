#include "platform/system/cp437.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// Code page 437 as Unicode code points, the PC's glyphs for the control codes included.
constexpr std::array<char32_t, 256> kUnicode = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Close ASCII look-alikes for terminals without UTF-8.
constexpr char kAscii[] =
    "???????????????????????????????? !\"#$%&'()*+,-./0123456789:;<=>"
    "?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}"
    "~?CueaaaaceeeiiiAAE??ooouuyOU?????aiounNao???11???###|++++++|+++"
    "++++++-++++++++=+++++++++++++#####????????????????????????????n2"
    "#?";

// Each character's UTF-8, worked out once when the program is built.
struct Utf8Character {
    char bytes[3];
    std::uint8_t length;
};

constexpr Utf8Character EncodedInUtf8(char32_t code) {
    // Code page 437 has nothing beyond the Basic Multilingual Plane: three bytes at most.
    if (code < 0x80) return {{static_cast<char>(code), 0, 0}, 1};
    if (code < 0x800)
        return {{static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F)), 0}, 2};
    return {{static_cast<char>(0xE0 | (code >> 12)), static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
             static_cast<char>(0x80 | (code & 0x3F))},
            3};
}

// The upper half by its Unicode, sorted, for finding a character's byte in a few steps.
struct UpperByte {
    char32_t code;
    std::uint8_t byte;
};
constexpr std::array<UpperByte, 128> kUpperByCode = [] {
    std::array<UpperByte, 128> table{};
    for (std::size_t b = 128; b < 256; ++b) table[b - 128] = UpperByte{kUnicode[b], static_cast<std::uint8_t>(b)};
    std::sort(table.begin(), table.end(), [](const UpperByte& a, const UpperByte& b) { return a.code < b.code; });
    return table;
}();
static_assert(std::adjacent_find(kUpperByCode.begin(), kUpperByCode.end(),
                                 [](const UpperByte& a, const UpperByte& b) { return a.code == b.code; }) == kUpperByCode.end(),
              "every byte of the upper half is a character of its own");

constexpr std::array<Utf8Character, 256> kUtf8 = [] {
    std::array<Utf8Character, 256> table{};
    for (std::size_t b = 0; b < 256; ++b) table[b] = EncodedInUtf8(kUnicode[b]);
    return table;
}();

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t byte) { return kUnicode[byte]; }

char Cp437ToAscii(std::uint8_t byte) { return kAscii[byte]; }

std::optional<std::uint8_t> Cp437FromUnicode(char32_t code) {
    if (code < 128) return std::nullopt;
    for (int b = 127; b < 256; ++b)
        if (kUnicode[static_cast<std::size_t>(b)] == code) return static_cast<std::uint8_t>(b);
    return std::nullopt;
}

std::string Cp437FromUtf8(std::string_view utf8) {
    std::string bytes;
    bytes.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        // A run of ASCII is itself, at once.
        std::size_t run = i;
        while (run < utf8.size() && static_cast<unsigned char>(utf8[run]) < 0x80) ++run;
        bytes.append(utf8.substr(i, run - i));
        i = run;
        if (i == utf8.size()) break;
        auto lead = static_cast<unsigned char>(utf8[i]);
        char32_t code = lead;
        std::size_t length = 1;
        if (lead >= 0xF0) { code = lead & 0x07; length = 4; }
        else if (lead >= 0xE0) { code = lead & 0x0F; length = 3; }
        else if (lead >= 0xC0) { code = lead & 0x1F; length = 2; }
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        char byte = '?';
        if (code < 128) {
            byte = static_cast<char>(code);
        } else {
            auto found = std::lower_bound(kUpperByCode.begin(), kUpperByCode.end(), code,
                                          [](const UpperByte& entry, char32_t wanted) { return entry.code < wanted; });
            if (found != kUpperByCode.end() && found->code == code) byte = static_cast<char>(found->byte);
        }
        bytes.push_back(byte);
    }
    return bytes;
}

std::string_view Cp437AsUtf8(std::uint8_t byte) {
    const Utf8Character& character = kUtf8[byte];
    return std::string_view(character.bytes, character.length);
}

void AppendCp437AsUtf8(std::string& out, std::uint8_t byte) { out.append(Cp437AsUtf8(byte)); }

namespace {

// Whether all eight bytes of a word are printable ASCII (0x20 to 0x7E), which every table here keeps
// as it is: a test of the whole word at once.
bool AllPrintableAscii(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHighBits = 0x8080808080808080;
    std::uint64_t belowBlank = (word - 0x20 * kOnes) & ~word & kHighBits;  // a byte below 0x20
    std::uint64_t fromDelete = (word | (word + kOnes)) & kHighBits;        // a byte of 0x7F or above
    return (belowBlank | fromDelete) == 0;
}

// Runs of printable ASCII go across eight bytes at a time; every other byte through `put`.
template <typename PutCharacter>
char* PutThrough(char* out, std::string_view text, PutCharacter put) {
    const char* from = text.data();
    const char* end = from + text.size();
    std::uint64_t word;
    while (end - from >= static_cast<std::ptrdiff_t>(sizeof word)) {
        std::memcpy(&word, from, sizeof word);
        if (AllPrintableAscii(word)) {
            std::memcpy(out, &word, sizeof word);
            out += sizeof word;
            from += sizeof word;
        } else {
            out = put(out, static_cast<unsigned char>(*from++));
        }
    }
    // The last few bytes as the last word of the text, when it is all printable: its first bytes
    // are then printable too, each already one byte of the output, and are written again the same.
    if (from != end && text.size() >= sizeof word) {
        std::memcpy(&word, end - sizeof word, sizeof word);
        if (AllPrintableAscii(word)) {
            std::size_t again = sizeof word - static_cast<std::size_t>(end - from);
            std::memcpy(out - again, &word, sizeof word);
            return out - again + sizeof word;
        }
    }
    while (from != end) out = put(out, static_cast<unsigned char>(*from++));
    return out;
}

}  // namespace

char* PutCp437AsUtf8(char* out, std::string_view cp437) {
    return PutThrough(out, cp437, [](char* into, unsigned char byte) {
        // Three bytes are copied whatever the character's length: the buffer has room for them.
        const Utf8Character& character = kUtf8[byte];
        std::memcpy(into, character.bytes, sizeof character.bytes);
        return into + character.length;
    });
}

char* PutCp437AsAscii(char* out, std::string_view cp437) {
    return PutThrough(out, cp437, [](char* into, unsigned char byte) {
        *into = kAscii[byte];
        return into + 1;
    });
}

}  // namespace platform
