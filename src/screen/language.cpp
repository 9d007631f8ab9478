#include "screen/language.h"

namespace screen {
namespace {

Language current = Language::Czech;

// The labels of the fields end in column 89, before the value box at 90 (the file name's in
// column 120, before its box at 122): an English one is centred at 90 - 4 * length.
constexpr ScreenText kTexts[] = {
    {"Vrandolk v1.0 - melodie pro PC reproduktor - (c) 2002 The Vrandolk developers", 320,
     "Vrandolk v1.0 - PC speaker melodies - (c) 2002 The Vrandolk developers", 0, 6, 634},
    {"Rychla napoveda:", 320, "Quick help:", 0, 6, 634},
    {"F3 - nacteni RAW souboru, F2 - ulozeni do souboru RAW, F1 - zadani jmena", 320,
     "F3 - load a RAW file, F2 - save to a RAW file, F1 - enter the file name", 0, 6, 634},
    {"a-z: prehrani tonu, SHIFT+# - ton o 2x vetsi frekvenci, 0-9 - nastaveni tonu", 320,
     "a-z: play a tone, SHIFT+# - a tone of twice the frequency, 0-9 - pitch step", 0, 6, 634},
    {"+-*/ - korekce nastaveni tonu, Enter - start/stop zaznam, Space - prehravani", 320,
     "+-*/ - adjust the pitch step, Enter - start/stop recording, Space - playback", 0, 6, 634},
    {"ALT+#    Zmena:  1 - nazev interpreta    2 - nazev skladby    3 - rok vydani", 320,
     "ALT+#   Change:  1 - artist's name    2 - song title    3 - year of release", 0, 6, 634},
    {"4 - autorska prava   5 - typ skladby   6 - dodatecne poznamky  (max.15 znaku)", 320,
     "4 - rights   5 - type of song   6 - further notes   (15 characters at most)", 0, 6, 634},
    {"Nazev souboru:", 65, "File name:", 121 - 4 * 10, 6, 121},
    {"Interpret:", 50, "Artist:", 90 - 4 * 7, 6, 90},
    {"Skladba:", 58, "Song:", 90 - 4 * 5, 6, 90},
    {"Rok:", 74, "Year:", 90 - 4 * 5, 6, 90},
    {"Prava:", 66, "Rights:", 90 - 4 * 7, 6, 90},
    {"Typ:", 74, "Type:", 90 - 4 * 5, 6, 90},
    {"Poznamky:", 54, "Notes:", 90 - 4 * 6, 6, 90},
    {"Vyska tonu:", 275, "Pitch step:", 0, 226, 324},
    {"Ekvalizer", 313, "Equalizer", 0, 226, 399},
    {"Spozdeni", 488, "Delay", 0, 456, 520},
};

}  // namespace

void SetLanguage(Language language) { current = language; }

Language CurrentLanguage() { return current; }

std::span<const ScreenText> ScreenTexts() { return kTexts; }

Placed InCurrentLanguage(std::string_view czech, int x) {
    if (current == Language::Czech) return {czech, x};
    for (const ScreenText& text : kTexts) {
        if (text.czech == czech) return {text.english, text.english_x != 0 ? text.english_x : x};
    }
    return {czech, x};
}

}  // namespace screen
