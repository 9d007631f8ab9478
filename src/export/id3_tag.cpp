#include "export/id3_tag.h"

#include <cstdint>

#include "core/cp437.h"

namespace exporter {
namespace {

constexpr std::size_t kHeaderBytes = 10;
constexpr std::uint8_t kUnsynchronised = 0x80;
constexpr std::uint8_t kFooter = 0x10;

// Seven bits a byte, as a tag's size (and a 2.4 frame's) is written.
std::uint32_t SyncsafeOf(std::string_view four) {
    std::uint32_t value = 0;
    for (const char byte : four) value = value << 7 | (static_cast<std::uint8_t>(byte) & 0x7F);
    return value;
}

void AppendSize(std::string& out, std::uint32_t size, bool syncsafe) {
    for (int shift = 3; shift >= 0; --shift) {
        const std::uint32_t part = syncsafe ? size >> (7 * shift) & 0x7F : size >> (8 * shift);
        out.push_back(static_cast<char>(part & 0xFF));
    }
}

// The text frame's data: an encoding byte, then the text in it.
std::string TextData(std::string_view utf8) {
    const std::u32string text = DecodeUtf8(utf8);
    bool latin1 = true;
    for (const char32_t ch : text) latin1 = latin1 && ch <= 0xFF;
    std::string data(1, latin1 ? '\0' : '\1');
    if (!latin1) data += "\xFF\xFE";  // UTF-16, little-endian after its mark
    for (const char32_t ch : text) {
        if (latin1) {
            data.push_back(static_cast<char>(ch));
        } else if (ch <= 0xFFFF) {
            data.push_back(static_cast<char>(ch & 0xFF));
            data.push_back(static_cast<char>(ch >> 8));
        }
    }
    return data;
}

}  // namespace

std::optional<GrownTag> WithCopyright(std::string_view bytes, std::string_view rights) {
    if (bytes.size() < kHeaderBytes || bytes.substr(0, 3) != "ID3") return std::nullopt;
    const auto version = static_cast<std::uint8_t>(bytes[3]);
    const auto flags = static_cast<std::uint8_t>(bytes[5]);
    if ((version != 3 && version != 4) || (flags & (kUnsynchronised | kFooter)) != 0) {
        return std::nullopt;
    }
    const std::uint32_t size = SyncsafeOf(bytes.substr(6, 4));
    if (bytes.size() < kHeaderBytes + size) return std::nullopt;
    const std::string data = TextData(rights);
    std::string frame = "TCOP";
    AppendSize(frame, static_cast<std::uint32_t>(data.size()), version == 4);
    frame += std::string(2, '\0') + data;
    GrownTag grown;
    grown.was_size = kHeaderBytes + size;
    grown.tag = std::string(bytes.substr(0, 6));
    AppendSize(grown.tag, static_cast<std::uint32_t>(size + frame.size()), true);
    // First: frames come in any order, and the old ones may end in padding.
    grown.tag += frame;
    grown.tag += bytes.substr(kHeaderBytes, size);
    return grown;
}

}  // namespace exporter
