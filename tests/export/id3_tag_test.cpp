// The copyright frame an MP3's tag gains: the tag's size grows by it, its text in ISO-8859-1 or
// UTF-16, and a tag it cannot safely grow is left alone.
#include "export/id3_tag.h"

#include <gtest/gtest.h>

namespace exporter {
namespace {

std::string Tag(char version, char flags, std::string frames) {
    const auto size = static_cast<unsigned>(frames.size());
    std::string tag = std::string("ID3") + version + '\0' + flags;
    for (int shift = 21; shift >= 0; shift -= 7)
        tag.push_back(static_cast<char>(size >> shift & 0x7F));
    return tag + frames;
}

// A text frame of ID3v2.3, its size in plain bytes.
std::string Frame(std::string id, std::string data) {
    const auto size = static_cast<unsigned>(data.size());
    std::string frame = id;
    for (int shift = 24; shift >= 0; shift -= 8)
        frame.push_back(static_cast<char>(size >> shift & 0xFF));
    return frame + std::string(2, '\0') + data;
}

TEST(Id3TagTest, TheTagGainsACopyrightFrameAndItsSize) {
    const std::string title = Frame("TIT2", std::string("\0Jarni", 6));
    const std::string padding(300, '\0');  // 300 is 0x12C: two bytes of a syncsafe size
    const std::string old_tag = Tag('\3', '\0', title + padding);
    const auto grown = WithCopyright(old_tag + "\xFF\xFB audio", "(c) 1999");
    ASSERT_TRUE(grown);
    EXPECT_EQ(grown->was_size, old_tag.size());
    EXPECT_EQ(grown->tag,
              Tag('\3', '\0', Frame("TCOP", std::string("\0(c) 1999", 9)) + title + padding));
    // Beyond ISO-8859-1, UTF-16 after its mark; a 2.4 frame's size is syncsafe.
    const auto czech = WithCopyright(Tag('\4', '\0', title), "\xC4\x8C");  // U+010C
    ASSERT_TRUE(czech);
    EXPECT_EQ(czech->tag.substr(10, 14), std::string("TCOP\0\0\0\5\0\0\1\xFF\xFE\x0C", 14));
}

TEST(Id3TagTest, WhatIsNoWholeTagOfTheKnownKindsStaysAsItIs) {
    const std::string title = Frame("TIT2", std::string("\0Jarni", 6));
    const std::string cases[] = {
        "\xFF\xFB audio with no tag",
        Tag('\2', '\0', title),                // 2.2 has frames of another shape
        Tag('\3', '\x80', title),              // unsynchronised
        Tag('\4', '\x10', title),              // with a footer
        Tag('\3', '\0', title).substr(0, 15),  // cut within the tag
        "ID3",
    };
    for (const std::string& bytes : cases) EXPECT_FALSE(WithCopyright(bytes, "(c)")) << bytes;
}

}  // namespace
}  // namespace exporter
