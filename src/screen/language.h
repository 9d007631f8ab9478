// The languages of the screen's texts: Czech, the program's own and the default, and English on
// request. Each English text has a place of its own where the words need one (a label ends
// where its Czech one ends, right before its value box), and stays inside the same box.
#pragma once

#include <span>
#include <string_view>

namespace screen {

enum class Language { Czech, English };

// Before the screen is drawn; the default is Czech.
void SetLanguage(Language language);
Language CurrentLanguage();

// A text of the screen, centred on x: its words and place in each language, and the columns
// it may cover in either with its shadow (its panel, or a label's room left of the value box,
// which covers the shadow's last column).
struct ScreenText {
    std::string_view czech;
    int czech_x;
    std::string_view english;
    int english_x;  // 0: the Czech text's centre
    int box_left;
    int box_right;
};

// Every text of the screen that has words, by its Czech original.
std::span<const ScreenText> ScreenTexts();

// The words and the centre of the screen text `czech`, drawn at `x` in Czech, in the current
// language; a text not in the table stays as it is.
struct Placed {
    std::string_view text;
    int x;
};
Placed InCurrentLanguage(std::string_view czech, int x);
// What the editor calls a step above hearing.
std::string_view RestWord();

}  // namespace screen
