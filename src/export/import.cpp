#include "export/import.h"

#include <cmath>
#include <cstdio>

#include "core/cp437.h"
#include "song/song_format.h"

namespace exporter {
namespace {

// Index of the artist, the song title and the rights among a song's texts.
constexpr std::size_t kArtist = 0;
constexpr std::size_t kTitle = 1;
constexpr std::size_t kRights = 3;
constexpr std::size_t kTypeOfSong = 4;

// The bytes UTF-8 takes for a character.
std::size_t Utf8Length(char32_t ch) {
    return ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
}

// A text of the input as a song's text: UTF-8 where it is that throughout, else a character a
// byte (Latin-1, as most MIDI files mean it), each in the code page where it has one, and
// nothing that would end a song file's line.
Text SongText(std::string_view text) {
    std::u32string characters = DecodeUtf8(text);
    std::size_t decoded_bytes = 0;
    for (const char32_t ch : characters) decoded_bytes += Utf8Length(ch);
    if (decoded_bytes != text.size()) {  // some bytes were no UTF-8
        characters.clear();
        for (const char byte : text) characters.push_back(static_cast<unsigned char>(byte));
    }
    Text result;
    for (const char32_t ch : characters) {
        if (ch < U' ') {
            result.Append(' ');  // CR, LF and 26 end a line or a file
        } else if (const auto code = UnicodeToCp437(ch)) {
            result.Append(static_cast<char>(*code));
        }
    }
    return result;
}

std::string Count(std::size_t count, std::string_view one, std::string_view more) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : more);
}

// The notes left out, each kind a phrase.
std::vector<std::string> LeftOut(const Imported& imported) {
    std::vector<std::string> phrases;
    if (imported.dropped > 0) {
        phrases.push_back(Count(imported.dropped, "note", "notes") +
                          " too high for the speaker left out");
    }
    if (imported.too_short > 0) {
        phrases.push_back(std::to_string(imported.too_short) + " of " +
                          Count(imported.notes, "note", "notes") + " dropped (" +
                          (imported.too_short == 1 ? "" : "each ") + "shorter than a step)");
    }
    return phrases;
}

// Why no step sounds a note, where none does: the whole input's failure.
Failure Unsounded(const Imported& imported) {
    std::string what = "no notes";
    if (imported.notes > 0) {
        what = "no step of " + std::to_string(imported.song.delay_ms) + " ms sounds a note";
        for (const std::string& phrase : LeftOut(imported)) what += "; " + phrase;
    }
    return {0, {}, what, false};
}

std::string Seconds(std::uint64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(ms) / 1000.0);
    return text;
}

}  // namespace

Result<Imported> ImportSong(std::string_view bytes, const Format& format,
                            const ImportOptions& options) {
    const Result<Melody> melody = format.read(bytes, options);
    if (!melody) return melody.failure();
    Imported imported;
    song::Song& song = imported.song;
    song.delay_ms = options.delay_ms ? *options.delay_ms : FittingDelayMs(melody->notes);
    MelodySteps steps = StepsOf(melody->notes, song.delay_ms, song::kLoadToneLimit);
    imported.notes = static_cast<int>(melody->notes.size());
    imported.moved_up = steps.moved_up;
    imported.dropped = steps.dropped;
    imported.too_short = steps.too_short;
    imported.steps = steps.all;
    imported.choices = melody->choices;
    if (imported.dropped + imported.too_short == imported.notes) return Unsounded(imported);
    std::string_view title = melody->title;
    if (title.empty() && steps.main_part < melody->part_names.size()) {
        title = melody->part_names[steps.main_part];
    }
    song.info[kArtist] = SongText(melody->artist);
    song.info[kTitle] = SongText(title);
    song.info[kRights] = SongText(melody->rights);
    song.info[kTypeOfSong] = SongText(options.type_of_song);
    if (steps.all > song::kLoadToneLimit) {
        // In doubles: the steps of a melody that lasts for days overflow any whole number.
        const double all_ms = static_cast<double>(steps.all) * song.delay_ms;
        const double fitting = std::ceil(all_ms / static_cast<double>(song::kLoadToneLimit));
        if (fitting <= 65535) imported.delay_for_all_ms = static_cast<std::uint16_t>(fitting);
    }
    song.tones = std::move(steps.tones);
    return imported;
}

std::vector<std::string> ImportWarnings(const Imported& imported, const std::string& name) {
    std::vector<std::string> warnings;
    const song::Song& song = imported.song;
    if (imported.moved_up > 0) {
        warnings.push_back(name + ": " + Count(imported.moved_up, "note", "notes") +
                           " too low for the speaker moved up by octaves");
    }
    for (const std::string& phrase : LeftOut(imported)) warnings.push_back(name + ": " + phrase);
    for (const std::string& choice : imported.choices) warnings.push_back(name + ": " + choice);
    if (imported.steps > song.tones.size()) {
        const std::string fit =
            imported.delay_for_all_ms
                ? "; --delay " + std::to_string(*imported.delay_for_all_ms) + " would hold it whole"
                : "";
        warnings.push_back(name + ": cut at " + Count(song.tones.size(), "step", "steps") + ", " +
                           Seconds(std::uint64_t{song.tones.size()} * song.delay_ms) + " of " +
                           Seconds(std::uint64_t{imported.steps} * song.delay_ms) + fit);
    }
    return warnings;
}

}  // namespace exporter
