/*
 * Builds the editor's sentences in the language asked for and keeps no state between calls. A
 * saying is picked from a table by its enumerator's value and its number put in; a refusal is
 * looked up by its English text; the step at the cursor is joined from pieces. The editor asks for
 * sayings and refusals twice, once in the language of its message line and once in that of the
 * voice.
 */
#include "app/editor_sentences.h"

#include <array>
#include <string_view>

namespace sentence {
namespace {

// Each saying in English and Czech (without diacritics, as the screen writes), "#" standing for
// its number.
struct Said {
    // In the refusals' table this is also the key by which the Czech is found.
    std::string_view english;
    std::string_view czech;
};
// The rows follow the order of EditorSaying: DelaySet has the value 9 and takes the tenth row. A
// new enumerator needs its row at the same place and the size raised; a row left out would shift
// the later sayings, and the last would be empty.
constexpr std::array<Said, 16> kSayings{{
    {"Editor: # steps.", "Editor: # kroku."},
    {"Editor closed.", "Editor zavren."},
    {"Tone # hertz set.", "Ton # hertzu zapsan."},
    {"Rest set.", "Pauza zapsana."},
    {"Step inserted.", "Krok vlozen."},
    {"# steps deleted.", "Smazano kroku: #."},
    {"# steps copied.", "Zkopirovano kroku: #."},
    {"# steps pasted.", "Vlozeno kroku: #."},
    {"Transposed by # semitones.", "Transponovano o # pultonu."},
    {"Delay # milliseconds.", "Spozdeni # milisekund."},
    {"Text set.", "Text zapsan."},
    {"Undone.", "Vraceno zpet."},
    {"Redone.", "Znovu provedeno."},
    {"Nothing to undo.", "Neni co vratit."},
    {"Nothing to redo.", "Neni co provest znovu."},
    {"Saved.", "Ulozeno."},
}};

// The song's edits say why they did nothing in English; the Czech of each.
constexpr std::array<Said, 9> kRefusals{{
    {"a song holds 556 steps at most", "skladba ma nejvyse 556 kroku"},
    {"no step at the cursor to copy", "na kurzoru neni krok ke kopii"},
    {"no step at the cursor to delete", "na kurzoru neni krok ke smazani"},
    {"no step before the cursor to delete", "pred kurzorem neni krok ke smazani"},
    {"no steps are selected", "neni vybran zadny krok"},
    {"nothing was copied", "nic nebylo zkopirovano"},
    {"a tone would leave 19 to 65535 Hz", "ton by vybocil z 19 az 65535 Hz"},
    {"there are no steps to transpose", "neni co transponovat"},
    {"there is no such text", "takovy text neni"},
}};

std::string_view In(const Said& said, screen::Language language) {
    return language == screen::Language::Czech ? said.czech : said.english;
}

std::string WithNumber(std::string_view words, long number) {
    std::string said(words);
    // Replaces the first "#" and leaves words without one as they are, so the number given with
    // such a saying has no effect. A negative number keeps its sign: -12 gives "Transposed by -12
    // semitones."
    if (const auto at = said.find('#'); at != std::string::npos) {
        said.replace(at, 1, std::to_string(number));
    }
    return said;
}

}  // namespace

std::string Editor(EditorSaying saying, long number, screen::Language language) {
    return WithNumber(In(kSayings[static_cast<std::size_t>(saying)], language), number);
}

std::string StepAtCursor(std::size_t step, std::size_t steps, std::uint16_t hz,
                         screen::Language language) {
    const bool czech = language == screen::Language::Czech;
    // Steps count from 0 here and from 1 in the sentence: step 0 at 440 Hz gives "Step 1: 440
    // hertz." The cursor may also stand just past the end, as it does in an empty song, and `hz`
    // is then not used.
    if (step >= steps) {
        return czech ? "Za poslednim krokem, kroku: " + std::to_string(steps) + "."
                     : "After the last step, " + std::to_string(steps) + " steps.";
    }
    return (czech ? "Krok " : "Step ") + std::to_string(step + 1) + ": " + std::to_string(hz) +
           (czech ? " hertzu." : " hertz.");
}

std::string EditRefused(const Failure& refusal, screen::Language language) {
    std::string said(refusal.message);
    // The texts must match exactly. A message that is not in the table, or was reworded where the
    // edit is refused, stays in English in a Czech sentence.
    for (const Said& known : kRefusals) {
        if (known.english == refusal.message) said = In(known, language);
    }
    if (!refusal.place.empty()) {
        const bool czech = language == screen::Language::Czech;
        std::string place = refusal.place;
        // Skips the five characters of "step " and keeps the rest, so "step 12" becomes "krok 12".
        if (czech && place.starts_with("step ")) place = "krok " + place.substr(5);
        said = place + ": " + said;
    }
    // Comes after the place is put in front, so that the capital falls on the sentence's first
    // letter, as in "Krok 12: ton by ..."; 32 is the distance between small and capital letters in
    // ASCII.
    said[0] = static_cast<char>(said[0] >= 'a' && said[0] <= 'z' ? said[0] - 32 : said[0]);
    return said + ".";
}

}  // namespace sentence
