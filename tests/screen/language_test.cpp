// The screen's texts in each language: every one stays inside its box (with its shadow, one
// column right), and English changes the words and places the table gives, no others.
#include "screen/language.h"

#include <gtest/gtest.h>

#include <string>

namespace screen {
namespace {

TEST(ScreenLanguage, EveryTextStaysInItsBoxInEitherLanguage) {
    ASSERT_FALSE(ScreenTexts().empty());
    for (const Language language : {Language::Czech, Language::English}) {
        SetLanguage(language);
        for (const ScreenText& text : ScreenTexts()) {
            SCOPED_TRACE(std::string(text.czech) + (language == Language::English ? ", en" : ""));
            const Placed placed = InCurrentLanguage(text.czech, text.czech_x);
            const std::string_view words = language == Language::Czech ? text.czech : text.english;
            EXPECT_EQ(placed.text, words);
            const int half = 4 * static_cast<int>(words.size());
            EXPECT_GE(placed.x - half, text.box_left);
            EXPECT_LE(placed.x + half, text.box_right) << "its shadow included";
        }
    }
    SetLanguage(Language::Czech);
}

TEST(ScreenLanguage, CzechIsTheDefaultAndATextOutsideTheTableStays) {
    EXPECT_EQ(CurrentLanguage(), Language::Czech);
    EXPECT_EQ(InCurrentLanguage("Vyska tonu:", 275).text, "Vyska tonu:");
    SetLanguage(Language::English);
    EXPECT_EQ(InCurrentLanguage("Vyska tonu:", 275).text, "Pitch step:");
    EXPECT_EQ(InCurrentLanguage("[ ]", 488).text, "[ ]");
    EXPECT_EQ(InCurrentLanguage("[ ]", 488).x, 488);
    SetLanguage(Language::Czech);
}

}  // namespace
}  // namespace screen
