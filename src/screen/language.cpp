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
    // The editor's: its labels end in column 478, before their value boxes at 480.
    {"Vrandolk v1.0 - editor skladby", 320, "Vrandolk v1.0 - song editor", 0, 6, 634},
    {"krok    Hz   nota       klavesa", 12 + 4 * 31, "step    Hz   note       key", 12 + 4 * 27, 6,
     379},
    {"Krok:", 479 - 4 * 5, "Step:", 479 - 4 * 5, 386, 479},
    {"Vyber:", 479 - 4 * 6, "Selected:", 479 - 4 * 9, 386, 479},
    {"Spozdeni:", 479 - 4 * 9, "Delay:", 479 - 4 * 6, 386, 479},
    {"Vyska tonu:", 479 - 4 * 11, "Pitch step:", 479 - 4 * 11, 386, 479},
    {"Soubor:", 479 - 4 * 7, "File:", 479 - 4 * 5, 386, 479},
    {"Interpret:", 479 - 4 * 10, "Artist:", 479 - 4 * 7, 386, 479},
    {"Skladba:", 479 - 4 * 8, "Song:", 479 - 4 * 5, 386, 479},
    {"Rok:", 479 - 4 * 4, "Year:", 479 - 4 * 5, 386, 479},
    {"Prava:", 479 - 4 * 6, "Rights:", 479 - 4 * 7, 386, 479},
    {"Typ:", 479 - 4 * 4, "Type:", 479 - 4 * 5, 386, 479},
    {"Poznamky:", 479 - 4 * 9, "Notes:", 479 - 4 * 6, 386, 479},
    {"Editor: F4/Esc - zpet, sipky/PgUp/PgDn/Home/End - pohyb", 320,
     "Editor: F4/Esc - back, arrows/PgUp/PgDn/Home/End - move", 0, 6, 634},
    {"a-z: ton na kurzoru, . - pauza, Del/Backspace - smaz, Ins - kopie", 320,
     "a-z: tone at the cursor, . - rest, Del/Backspace - delete, Ins - copy", 0, 6, 634},
    {"SHIFT+sipky - vyber, CTRL+C/X/V - kopie/vyjmi/vloz", 320,
     "SHIFT+arrows - select, CTRL+C/X/V - copy/cut/paste", 0, 6, 634},
    {"CTRL+sipka nahoru/dolu - o pultonu (+SHIFT o oktavu)", 320,
     "CTRL+arrow up/down - a semitone (+SHIFT an octave)", 0, 6, 634},
    {"CTRL+Z - zpet, CTRL+Y - znovu, Space - prehraj od kurzoru", 320,
     "CTRL+Z - undo, CTRL+Y - redo, Space - play from the cursor", 0, 6, 634},
    {"[ ] - spozdeni, 0-9 +-*/ - vyska tonu, ALT+1..6 - texty", 320,
     "[ ] - delay, 0-9 +-*/ - pitch step, ALT+1..6 - texts", 0, 6, 634},
};

}  // namespace

void SetLanguage(Language language) { current = language; }

Language CurrentLanguage() { return current; }

std::span<const ScreenText> ScreenTexts() { return kTexts; }

Placed InCurrentLanguage(std::string_view czech, int x) {
    if (current == Language::Czech) return {czech, x};
    // A text may stand in two places (the main screen's labels and the editor's).
    for (const ScreenText& text : kTexts) {
        if (text.czech == czech && text.czech_x == x) {
            return {text.english, text.english_x != 0 ? text.english_x : x};
        }
    }
    return {czech, x};
}

std::string_view RestWord() { return current == Language::Czech ? "pauza" : "rest"; }

}  // namespace screen
