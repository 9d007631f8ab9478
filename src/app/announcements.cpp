#include "app/announcements.h"

#include <array>
#include <string_view>

#include "app/app_state.h"
#include "screen/meters.h"
#include "song/song_format.h"

namespace sentence {
namespace {

screen::Language language = screen::Language::English;

// The words of the sentences in each language, by what they say. Czech is written as the
// screen writes it, without diacritics: code page 437 has few of them.
struct Words {
    std::array<std::string_view, kInfoFieldCount> fields;  // by field number, 1 first
    std::string_view end;
    std::string_view disk_error;
    std::string_view pitch_step, hertz, delay, milliseconds;
    std::string_view editing, up_to, characters_enter_ends;
    std::string_view left_empty;
    std::string_view recording, recording_ended, graph_full;
    std::string_view playing, playback_stopped, playback_ended;
    std::string_view saved, loaded, loaded_delay;
    std::string_view cannot_load, missing_or_unreadable, working_file_unwritable;
    std::string_view no_screen;
    std::string_view cannot_record, cannot_be_written;
    std::string_view cannot_save, no_working_file, it_cannot_be_written;
};

constexpr Words kEnglish{
    {"file name", "artist", "song title", "year", "rights", "type of song", "notes"},
    "Vrandolk has ended.",
    " Disk error. ",
    "Pitch step ",
    " hertz.",
    "Delay ",
    " milliseconds.",
    "Editing the ",
    ", up to ",
    " characters; Enter ends.",
    " left empty.",
    "Recording.",
    "Recording ended: ",
    ", the graph is full.",
    "Playing.",
    "Playback stopped.",
    "Playback ended.",
    "Saved ",
    "Loaded ",
    ", delay ",
    "Cannot load ",
    ": it is missing or cannot be read.",
    ": the working file cannot be written.",
    "The screen cannot be opened. ",
    "Cannot record: ",
    " cannot be written.",
    "Cannot save ",
    ": there is no working file.",
    ": it cannot be written.",
};

constexpr Words kCzech{
    {"nazev souboru", "interpret", "nazev skladby", "rok", "prava", "typ skladby", "poznamky"},
    "Vrandolk skoncil.",
    " Chyba disku. ",
    "Vyska tonu ",
    " hertzu.",
    "Spozdeni ",
    " milisekund.",
    "Upravuje se ",
    ", nejvyse ",
    " znaku; Enter ukonci.",
    " zustava prazdne.",
    "Nahravani.",
    "Nahravani skonceno: ",
    ", graf je plny.",
    "Prehravani.",
    "Prehravani zastaveno.",
    "Prehravani skonceno.",
    "Ulozeno ",
    "Nacteno ",
    ", spozdeni ",
    "Nelze nacist ",
    ": chybi, nebo jej nelze precist.",
    ": pracovni soubor nelze zapsat.",
    "Obrazovku nelze otevrit. ",
    "Nelze nahravat: ",
    " nelze zapsat.",
    "Nelze ulozit ",
    ": neni pracovni soubor.",
    ": nelze jej zapsat.",
};

const Words& W() { return language == screen::Language::Czech ? kCzech : kEnglish; }

constexpr int kGraphRoom = screen::kGraphEndX - screen::kGraphFirstX;

std::string S(std::string_view words) { return std::string(words); }
std::string Of(const Text& text) { return std::string(text.view()); }
std::string Number(std::uint16_t value) { return Of(FormatNumber(value)); }

std::string DiskErrorEnd() { return S(W().disk_error) + S(W().end); }

std::string_view FieldName(std::uint8_t n) { return W().fields[n - 1]; }

// A field's name at the start of a sentence, and its text.
std::string Told(std::string_view name, const Text& text) {
    std::string said(name);
    said[0] = static_cast<char>(UpperCase(static_cast<std::uint8_t>(said[0])));
    return said + (text.empty() ? S(W().left_empty) : ": " + Of(text) + ".");
}

// "1 tone", "3 tones"; in Czech 1 ton, 2 to 4 tony, else tonu.
std::string Tones(int count) {
    const std::string n = std::to_string(count);
    if (language == screen::Language::Czech) {
        return n + (count == 1 ? " ton" : count >= 2 && count <= 4 ? " tony" : " tonu");
    }
    return n + (count == 1 ? " tone" : " tones");
}

// A text the song file holds: "-" is how a file writes a blank one.
bool Holds(const Text& text) { return song::IsNonBlank(text) && text.view() != "-"; }

}  // namespace

void SetLanguage(screen::Language chosen) { language = chosen; }
screen::Language CurrentLanguage() { return language; }

std::string PitchStep(std::uint16_t hz) { return S(W().pitch_step) + Number(hz) + S(W().hertz); }
std::string Delay(std::uint16_t ms) { return S(W().delay) + Number(ms) + S(W().milliseconds); }
std::string Frequency(std::uint16_t hz) { return Number(hz) + S(W().hertz); }

std::string EditStarts(std::uint8_t n, std::size_t limit) {
    return S(W().editing) + S(FieldName(n)) + S(W().up_to) + std::to_string(limit) +
           S(W().characters_enter_ends);
}

std::string EditEnds(std::uint8_t n, const Text& text) { return Told(FieldName(n), text); }

std::string RecordingStarts() { return S(W().recording); }

std::string RecordingEnds(int tones) {
    return S(W().recording_ended) + Tones(tones) + (tones >= kGraphRoom ? S(W().graph_full) : ".");
}

std::string PlaybackStarts() { return S(W().playing); }

std::string PlaybackEnds(PlaybackEnd how) {
    return S(how == PlaybackEnd::Stopped ? W().playback_stopped : W().playback_ended);
}

std::string Saved(const Text& song_file) { return S(W().saved) + Of(song_file) + "."; }

std::string Loaded(const Text& song_file, int tones, const song::Song& song) {
    std::string said = S(W().loaded) + Of(song_file) + ": " + Tones(tones) + S(W().loaded_delay) +
                       Number(song.delay_ms) + S(W().milliseconds);
    // The song's texts are the fields after the file name.
    for (std::size_t i = 0; i < song.info.size(); ++i) {
        if (Holds(song.info[i])) said += " " + Told(W().fields[i + 1], song.info[i]);
    }
    return said;
}

std::string LoadFails(const Text& song_file, LoadFailure why) {
    return S(W().cannot_load) + Of(song_file) +
           S(why == LoadFailure::SongUnreadable ? W().missing_or_unreadable
                                                : W().working_file_unwritable);
}

std::string Ended() { return S(W().end); }

std::string NoScreen() { return S(W().no_screen) + S(W().end); }

std::string RecordingFails(const Text& working_file) {
    return S(W().cannot_record) + Of(working_file) + S(W().cannot_be_written) + DiskErrorEnd();
}

std::string SaveFails(const Text& song_file, SaveFailure why) {
    return S(W().cannot_save) + Of(song_file) +
           S(why == SaveFailure::NoWorkingFile ? W().no_working_file : W().it_cannot_be_written) +
           DiskErrorEnd();
}

}  // namespace sentence
