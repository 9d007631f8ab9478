#include "export/import.h"

#include "export/counted.h"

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

// The notes left out, each kind a phrase.
std::vector<std::string> LeftOut(const Imported& imported) {
    std::vector<std::string> phrases;
    if (imported.dropped > 0) {
        phrases.push_back(Counted(imported.dropped, "note", "notes") +
                          " too high for the speaker left out");
    }
    if (imported.too_short > 0) {
        phrases.push_back(std::to_string(imported.too_short) + " of " +
                          Counted(imported.notes, "note", "notes") + " dropped (" +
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

namespace {

// A user's delay sounds a melody's beat where it is within a millisecond of a whole number of
// beats that the notes lie on: --delay 38 plays a beat of 37.5 ms, a step a beat.
constexpr double kNearBeatS = 0.001;

std::string Percent(double fraction) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", std::abs(fraction) * 100.0);
    return text;
}

std::string Milliseconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g ms", seconds * 1000.0);
    return text;
}

// The grid of the user's delay, else of the melody's beat, else of the longest step that fits;
// `on_beat` where it is the melody's beat or a whole number of them.
Grid GridFor(const Melody& melody, const ImportOptions& options, bool& on_beat) {
    on_beat = false;
    const std::optional<double> beat = BeatOf(melody);
    if (options.delay_ms) {
        const double delay_s = *options.delay_ms / 1000.0;
        if (beat) {
            const double beats = std::max(1.0, std::round(delay_s / *beat));
            if (std::abs(beats * *beat - delay_s) < kNearBeatS && IsOnBeat(melody, beats * *beat)) {
                Grid grid = GridOf(melody, *options.delay_ms);
                grid.step_s = beats * *beat;
                on_beat = true;
                return grid;
            }
        }
        return GridOf(melody, *options.delay_ms);
    }
    on_beat = beat.has_value();
    if (beat) return BeatGrid(melody, *beat);
    return GridOf(melody, FittingDelayMs(melody.notes));
}

// Half the grid's step, where notes of one step repeated would sound as one and twice the
// steps fit what a load takes; the user's delay stays.
std::optional<Grid> Halved(const Melody& melody, const Grid& grid, const MelodySteps& steps,
                           const ImportOptions& options) {
    if (options.legato || options.delay_ms || steps.merged == 0 ||
        2 * steps.all > song::kLoadToneLimit || grid.step_s < 0.002) {
        return std::nullopt;
    }
    return BeatGrid(melody, grid.step_s / 2);
}

// What laying the melody on its grid changed that the user did not ask for.
void SayGrid(const Grid& grid, const MelodySteps& steps, bool halved, bool users_delay,
             Imported& imported) {
    const double step_ms = grid.step_s * 1000.0;
    if (std::abs(step_ms - grid.delay_ms) > 1e-6) {
        const double change = grid.delay_ms / step_ms - 1.0;
        imported.choices.push_back("the beat of " + Milliseconds(grid.step_s) +
                                   " sounds in steps of " + std::to_string(grid.delay_ms) +
                                   " ms, " + Percent(change) +
                                   (change > 0 ? " slower" : " faster"));
    }
    if (halved) {
        imported.choices.push_back("the step halved, so that repeated notes of one step are heard");
    }
    if (steps.separated > 0) {
        imported.choices.push_back(Counted(steps.separated, "note", "notes") +
                                   " repeated at once ended a step early, so that each is heard; "
                                   "--legato keeps them whole");
    }
    if (steps.merged > 0) {
        imported.choices.push_back(
            Counted(steps.merged, "note", "notes") +
            (steps.merged == 1 ? " of one step sounds on into the same note after it"
                               : " of one step sound on into the same note after them") +
            (users_delay ? std::string("; a shorter --delay parts them")
                         : "; halving the step would pass " + std::to_string(song::kLoadToneLimit) +
                               " steps"));
    }
}

// The delay that holds a melody cut at what a load takes whole, off any beat. In doubles: the
// steps of a melody that lasts for days overflow any whole number.
std::optional<std::uint16_t> DelayForAll(std::size_t all_steps, std::uint16_t delay_ms) {
    const double fitting = std::ceil(static_cast<double>(all_steps) * delay_ms /
                                     static_cast<double>(song::kLoadToneLimit));
    if (fitting <= 65535) return static_cast<std::uint16_t>(fitting);
    return std::nullopt;
}

}  // namespace

Result<Imported> ImportSong(std::string_view bytes, const Format& format,
                            const ImportOptions& options) {
    const Result<Melody> melody = format.read(bytes, options);
    if (!melody) return melody.failure();
    Imported imported;
    imported.choices = melody->choices;
    song::Song& song = imported.song;
    bool on_beat = false;
    Grid grid = GridFor(*melody, options, on_beat);
    MelodySteps steps = StepsOn(melody->notes, grid, !options.legato, song::kLoadToneLimit);
    const std::optional<Grid> halved = Halved(*melody, grid, steps, options);
    if (halved) {
        grid = *halved;
        steps = StepsOn(melody->notes, grid, true, song::kLoadToneLimit);
    }
    song.delay_ms = grid.delay_ms;
    imported.notes = static_cast<int>(melody->notes.size());
    imported.moved_up = steps.moved_up;
    imported.dropped = steps.dropped;
    imported.too_short = steps.too_short;
    imported.steps = steps.all;
    if (imported.dropped + imported.too_short == imported.notes) return Unsounded(imported);
    SayGrid(grid, steps, halved.has_value(), options.delay_ms.has_value(), imported);
    std::string_view title = melody->title;
    if (title.empty() && steps.main_part < melody->part_names.size()) {
        title = melody->part_names[steps.main_part];
    }
    song.info[kArtist] = SongText(melody->artist);
    song.info[kTitle] = SongText(title);
    song.info[kRights] = SongText(melody->rights);
    song.info[kTypeOfSong] = SongText(options.type_of_song);
    if (steps.all > song::kLoadToneLimit) {
        // A beat that a longer step would lose is kept, and said so.
        if (on_beat) {
            imported.cut_beat_s = grid.step_s;
        } else {
            imported.delay_for_all_ms = DelayForAll(steps.all, grid.delay_ms);
        }
    }
    song.tones = std::move(steps.tones);
    return imported;
}

std::vector<std::string> ImportWarnings(const Imported& imported, const std::string& name) {
    std::vector<std::string> warnings;
    const song::Song& song = imported.song;
    if (imported.moved_up > 0) {
        warnings.push_back(name + ": " + Counted(imported.moved_up, "note", "notes") +
                           " too low for the speaker moved up by octaves");
    }
    for (const std::string& phrase : LeftOut(imported)) warnings.push_back(name + ": " + phrase);
    for (const std::string& choice : imported.choices) warnings.push_back(name + ": " + choice);
    if (imported.steps > song.tones.size()) {
        std::string fit;
        if (imported.cut_beat_s) {
            fit = "; its beat of " + Milliseconds(*imported.cut_beat_s) + " needs " +
                  Counted(imported.steps, "step", "steps");
        } else if (imported.delay_for_all_ms) {
            fit =
                "; --delay " + std::to_string(*imported.delay_for_all_ms) + " would hold it whole";
        }
        warnings.push_back(name + ": cut at " + Counted(song.tones.size(), "step", "steps") + ", " +
                           Seconds(std::uint64_t{song.tones.size()} * song.delay_ms) + " of " +
                           Seconds(std::uint64_t{imported.steps} * song.delay_ms) + fit);
    }
    return warnings;
}

}  // namespace exporter
