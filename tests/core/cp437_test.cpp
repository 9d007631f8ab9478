#include <gtest/gtest.h>

#include "core/cp437.h"

namespace {

TEST(Cp437Test, ConsoleTextBecomesUtf8) {
    EXPECT_EQ(Cp437ToUtf8("\xFE Nahravam ..."), "\u25A0 Nahravam ...");
    EXPECT_EQ(Cp437ToUtf8("\x0F\x10\x09\x14\x16"), "\u263C\u25BA\u25CB\u00B6\u25AC");
    EXPECT_EQ(Cp437ToUtf8("\x9B\x9D\xAF\xE1"), "\u00A2\u00A5\u00BB\u00DF");
}

TEST(Cp437Test, EveryCodeButZeroComesBackFromItsCharacter) {
    for (int code = 1; code < 256; ++code) {
        const auto back = UnicodeToCp437(Cp437ToUnicode(code));
        ASSERT_TRUE(back.has_value()) << code;
        EXPECT_EQ(*back, code);
    }
    EXPECT_FALSE(UnicodeToCp437(U'\u20AC').has_value());  // the euro sign is missing
}

TEST(Cp437Test, Utf8DecodingSkipsMalformedBytes) {
    EXPECT_EQ(DecodeUtf8("a\xC3\xA9\xE2\x96\xA0"), U"a\u00E9\u25A0");
    EXPECT_EQ(DecodeUtf8("\x80z\xC3"), U"z");
    EXPECT_EQ(DecodeUtf8("\xE2\x28\xA1x"), U"(x");
}

// Only the shortest form of a scalar value counts: another form of '/' or 'P' must not pass
// for the character, and surrogates and values past U+10FFFF are no characters at all.
TEST(Cp437Test, Utf8DecodingTakesOnlyWellFormedSequences) {
    struct Case {
        const char* bytes;
        std::u32string decoded;
    };
    const Case cases[] = {
        // The edges of each length.
        {"\x7F", U"\u007F"},
        {"\xC2\x80", U"\u0080"},
        {"\xDF\xBF", U"\u07FF"},
        {"\xE0\xA0\x80", U"\u0800"},
        {"\xED\x9F\xBF", U"\uD7FF"},
        {"\xEE\x80\x80", U"\uE000"},
        {"\xEF\xBF\xBF", U"\uFFFF"},
        {"\xF0\x90\x80\x80", U"\U00010000"},
        {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
        // Overlong forms, each followed by a character that must survive.
        {"\xC0\xAFp", U"p"},
        {"\xC1\x90q", U"q"},
        {"\xC1\xBF", U""},
        {"\xE0\x80\xAFr", U"r"},
        {"\xE0\x9F\xBFs", U"s"},
        {"\xF0\x80\x80\xAFt", U"t"},
        {"\xF0\x8F\xBF\xBFu", U"u"},
        // Surrogates, alone and as a pair.
        {"\xED\xA0\x80g", U"g"},
        {"\xED\xBF\xBFh", U"h"},
        {"\xED\xA0\xBD\xED\xB2\xA9i", U"i"},
        // Past U+10FFFF, and lead bytes that start nothing.
        {"\xF4\x90\x80\x80j", U"j"},
        {"\xF5\x80\x80\x80k", U"k"},
        {"\xF7\xBF\xBF\xBFl", U"l"},
        {"\xF8\x88\x80\x80\x80m", U"m"},
        {"\xFC\x84\x80\x80\x80\x80n", U"n"},
        {"\xFE\xFFo", U"o"},
        // A broken sequence gives way to the lead byte of the next character.
        {"\xE2\x82\xE2\x82\xAC", U"\u20AC"},
        {"\xF0\x9F\xC3\xA9", U"\u00E9"},
        {"\xC3\xE0\xA0\x80", U"\u0800"},
        {"\xE0\xC1\x90P", U"P"},
        {"\xF4\x8F\xBF", U""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeUtf8(c.bytes), c.decoded) << testing::PrintToString(c.bytes);
    }
}

}  // namespace
