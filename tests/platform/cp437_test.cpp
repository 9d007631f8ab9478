#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace {

TEST(Cp437Test, ConsoleTextBecomesUtf8) {
    EXPECT_EQ(platform::Cp437ToUtf8("\xFE Nahravam ..."), "\u25A0 Nahravam ...");
    EXPECT_EQ(platform::Cp437ToUtf8("\x0F\x10\x09\x14\x16"), "\u263C\u25BA\u25CB\u00B6\u25AC");
    EXPECT_EQ(platform::Cp437ToUtf8("\x9B\x9D\xAF\xE1"), "\u00A2\u00A5\u00BB\u00DF");
}

TEST(Cp437Test, EveryCodeButZeroComesBackFromItsCharacter) {
    for (int code = 1; code < 256; ++code) {
        const auto back = platform::UnicodeToCp437(platform::Cp437ToUnicode(code));
        ASSERT_TRUE(back.has_value()) << code;
        EXPECT_EQ(*back, code);
    }
    EXPECT_FALSE(platform::UnicodeToCp437(U'\u20AC').has_value());  // the euro sign is missing
}

TEST(Cp437Test, Utf8DecodingSkipsMalformedBytes) {
    EXPECT_EQ(platform::DecodeUtf8("a\xC3\xA9\xE2\x96\xA0"), U"a\u00E9\u25A0");
    EXPECT_EQ(platform::DecodeUtf8("\x80z\xC3"), U"z");
    EXPECT_EQ(platform::DecodeUtf8("\xE2\x28\xA1x"), U"(x");
}

}  // namespace
