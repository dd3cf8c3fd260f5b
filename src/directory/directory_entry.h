#pragma once
// One directory record: seven fixed-width text fields, 166 bytes in all.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace directory {

enum class Field { bbsName, phoneNumber, maxBaud, sysopName, bbsType, hours, notes };

constexpr std::size_t kRecordSize = 166;
constexpr int kDirectoryCapacity = 9;

struct FieldLayout {
    std::size_t offset;
    std::size_t width;
};

constexpr FieldLayout LayoutOf(Field field) {
    constexpr std::array<FieldLayout, 7> layouts{{{0, 30}, {30, 12}, {42, 4}, {46, 30}, {76, 10}, {86, 10}, {96, 70}}};
    return layouts[static_cast<std::size_t>(field)];
}

struct DirectoryEntry {
    std::array<char, kRecordSize> bytes;

    DirectoryEntry() { bytes.fill(' '); }
    // The field at its full width, trailing blanks included.
    std::string_view field(Field f) const {
        FieldLayout l = LayoutOf(f);
        return std::string_view(bytes.data() + l.offset, l.width);
    }
};

// Stores the first bytes of the text, up to the field's width, padded with blanks.
void SetField(DirectoryEntry& entry, Field field, std::string_view text);

}  // namespace directory
