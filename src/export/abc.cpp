#include "export/abc.h"

#include <algorithm>
#include <optional>

#include "export/abc_fields.h"
#include "export/abc_play.h"
#include "export/abc_tune.h"
#include "export/broken_input.h"
#include "export/collection.h"
#include "export/counted.h"

namespace exporter {
namespace {

constexpr std::string_view kNoTune = "a tune: an X: line, its fields and K:";

struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// A line of `text` from `begin`, without its end.
std::string_view LineAt(std::string_view text, std::size_t begin) {
    std::string_view line = text.substr(begin, text.find('\n', begin) - begin);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

std::size_t NextLine(std::string_view text, std::size_t begin) {
    const std::size_t end = text.find('\n', begin);
    return end == std::string_view::npos ? text.size() : end + 1;
}

bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string::npos; }

bool IsField(std::string_view line) {
    return line.size() >= 2 && line[1] == ':' &&
           ((line[0] >= 'A' && line[0] <= 'Z') || (line[0] >= 'a' && line[0] <= 'z'));
}

// Each tune, from its X: line to the next blank line or X: line. An input without X: is one
// tune, from its first field to the blank line after it.
std::vector<Span> TunesOf(std::string_view text) {
    constexpr std::size_t kNone = std::string_view::npos;
    std::vector<Span> tunes;
    std::size_t open = kNone;
    std::size_t first_field = kNone;
    for (std::size_t begin = 0; begin < text.size(); begin = NextLine(text, begin)) {
        const std::string_view line = LineAt(text, begin);
        const bool starts = line.starts_with("X:");
        if (open != kNone && (starts || IsBlank(line))) {
            tunes.push_back({open, begin});
            open = kNone;
        }
        if (starts) open = begin;
        if (first_field == kNone && IsField(line)) first_field = begin;
    }
    if (open != kNone) tunes.push_back({open, text.size()});
    if (tunes.empty() && first_field != kNone) {
        std::size_t end = first_field;
        while (end < text.size() && !IsBlank(LineAt(text, end))) end = NextLine(text, end);
        tunes.push_back({first_field, end});
    }
    return tunes;
}

// A tune's first T:, as the header reads it.
std::string TitleOf(std::string_view text, Span tune) {
    for (std::size_t begin = tune.begin; begin < tune.end; begin = NextLine(text, begin)) {
        const std::string_view line = LineAt(text, begin);
        if (line.starts_with("T:")) {
            const std::size_t end = begin + line.size();
            return abc::TextOf({text, begin + 2, abc::CommentAt(text, begin + 2, end)});
        }
    }
    return {};
}

// The voices that have notes.
std::vector<std::size_t> SoundingVoices(const abc::Tune& tune) {
    std::vector<std::size_t> voices;
    for (std::size_t i = 0; i < tune.voices.size(); ++i) {
        const std::vector<abc::Item>& items = tune.voices[i].items;
        if (std::any_of(items.begin(), items.end(), [](const abc::Item& item) {
                const abc::Note* note = std::get_if<abc::Note>(&item);
                return note != nullptr && note->key;
            })) {
            voices.push_back(i);
        }
    }
    return voices;
}

// What was left out or changed of what the tune says, a line each.
std::vector<std::string> ChoicesOf(const abc::Tune& tune, const abc::Performance& performance) {
    std::vector<std::string> choices;
    if (performance.repeats > 0) {
        choices.push_back(Counted(performance.repeats, "repeat", "repeats") + " unrolled");
    }
    if (tune.chords > 0) {
        choices.push_back(Counted(tune.chords, "chord", "chords") + " reduced to " +
                          (tune.chords == 1 ? "its highest note" : "their highest notes"));
    }
    if (tune.grace_notes > 0) {
        choices.push_back(Counted(tune.grace_notes, "grace note", "grace notes") + " left out");
    }
    return choices;
}

Result<Melody> MelodyOf(std::string_view text, Span span, const std::optional<std::string>& part) {
    const auto tune = abc::ReadTune(text, span.begin, span.end);
    if (!tune) return tune.failure();
    std::vector<std::size_t> voices = SoundingVoices(*tune);
    std::vector<std::string> names;
    for (const std::size_t voice : voices) names.push_back(tune->voices[voice].name);
    Melody melody;
    if (part) {
        const auto picked = Pick(names, part, "voice", "--part");
        if (!picked) return picked.failure();
        voices = {voices[picked->index]};
        names = {names[picked->index]};
    } else if (voices.size() > 1) {
        melody.choices.push_back("the highest note of " +
                                 Counted(voices.size(), "voice", "voices") +
                                 " at each step; --part picks one");
    }
    const auto performance = abc::Perform(*tune, voices);
    if (!performance) return performance.failure();
    melody.notes = performance->notes;
    melody.title = tune->title;
    melody.artist = tune->composer;
    melody.part_names = names;
    melody.begin_s = 0.0;  // a rest before the first note is the tune's
    melody.end_s = performance->end_s;
    for (std::string& choice : ChoicesOf(*tune, *performance)) {
        melody.choices.push_back(std::move(choice));
    }
    return melody;
}

}  // namespace

Result<Melody> ReadAbc(std::string_view text, const ImportOptions& options) {
    const std::vector<Span> tunes = TunesOf(text);
    if (tunes.empty()) return BrokenInText(text, 0, kNoTune);
    std::vector<std::string> titles;
    for (const Span tune : tunes) titles.push_back(TitleOf(text, tune));
    const auto picked = Pick(titles, options.tune, "tune", "--tune");
    if (!picked) return picked.failure();
    auto melody = MelodyOf(text, tunes[picked->index], options.part);
    if (melody && picked->choice) melody->choices.insert(melody->choices.begin(), *picked->choice);
    return melody;
}

Result<std::vector<std::string>> ListAbc(std::string_view text) {
    const std::vector<Span> tunes = TunesOf(text);
    if (tunes.empty()) return BrokenInText(text, 0, kNoTune);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < tunes.size(); ++i) {
        const std::string title = TitleOf(text, tunes[i]);
        const Result<Melody> melody = MelodyOf(text, tunes[i], std::nullopt);
        std::string what = !melody ? WhereAndWhy(melody.failure())
                                   : NotesAndRange(melody->notes).value_or("no notes");
        if (melody && melody->part_names.size() > 1) {
            what += ", in " + Counted(melody->part_names.size(), "voice", "voices");
        }
        lines.push_back(std::to_string(i + 1) + (title.empty() ? "" : " " + title) + ": " + what);
    }
    return lines;
}

}  // namespace exporter
