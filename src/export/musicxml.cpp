#include "export/musicxml.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <memory>
#include <numeric>
#include <optional>

#include "export/broken_input.h"
#include "export/collection.h"
#include "export/counted.h"
#include "export/keys.h"
#include "export/musicxml_score.h"
#include "export/musicxml_zip.h"

namespace exporter {
namespace {

using musicxml::Source;

void AppendUtf8(std::string& text, char32_t ch) {
    static constexpr std::array<unsigned char, 4> kLeads{0x00, 0xC0, 0xE0, 0xF0};
    const int more = ch < 0x80 ? 0 : ch < 0x800 ? 1 : ch < 0x10000 ? 2 : 3;
    text += static_cast<char>(kLeads[static_cast<std::size_t>(more)] | (ch >> (6 * more)));
    for (int i = more - 1; i >= 0; --i) text += static_cast<char>(0x80 | ((ch >> (6 * i)) & 0x3F));
}

// A document in UTF-16 (a byte order mark, or "<" as its first character) as UTF-8, a lone
// surrogate as U+FFFD; none for one in UTF-8.
std::optional<std::string> FromUtf16(std::string_view bytes) {
    const auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() < 2) return std::nullopt;
    const bool marked =
        (byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF);
    const bool little = marked ? byte(0) == 0xFF : bytes[0] == '<' && bytes[1] == '\0';
    if (!marked && !little && !(bytes[0] == '\0' && bytes[1] == '<')) return std::nullopt;
    const auto unit = [&](std::size_t i) -> char32_t {
        return little ? byte(i) | byte(i + 1) << 8 : byte(i) << 8 | byte(i + 1);
    };
    std::string text;
    for (std::size_t i = marked ? 2 : 0; i + 1 < bytes.size(); i += 2) {
        char32_t ch = unit(i);
        if (ch >= 0xD800 && ch < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 &&
            unit(i + 2) < 0xE000) {
            ch = 0x10000 + ((ch - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (ch >= 0xD800 && ch < 0xE000) {
            ch = 0xFFFD;
        }
        AppendUtf8(text, ch);
    }
    return text;
}

std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") + 1 - first));
}

// "C#4" of the key nearest `key`.
std::string KeyName(double key) {
    static constexpr std::array<std::string_view, 12> kNames{"C",  "C#", "D",  "D#", "E",  "F",
                                                             "F#", "G",  "G#", "A",  "A#", "B"};
    const auto nearest = static_cast<long>(std::lround(key));
    const long octave = (nearest >= 0 ? nearest : nearest - 11) / 12 - 1;
    return std::string(kNames[static_cast<std::size_t>(nearest - 12 * (octave + 1))]) +
           std::to_string(octave);
}

// A score, parsed, with the text it was parsed from.
struct Document {
    std::string text;  // where the input is not the text itself
    Source source;
    pugi::xml_document xml;
};

// The text of a score or of an archive's score, as UTF-8.
Status Decode(std::string_view bytes, Document& document) {
    if (musicxml::IsZip(bytes)) {
        Result<musicxml::Archived> archived = musicxml::ArchivedScore(bytes);
        if (!archived) return archived.failure();
        document.source.archived = archived->name;
        bytes = document.text = std::move(archived->bytes);
    }
    if (std::optional<std::string> text = FromUtf16(bytes)) {
        bytes = document.text = std::move(*text);
        document.source.converted = true;
    }
    document.source.text = bytes;
    return Done{};
}

// The document, refused where it is not well-formed XML, where its DOCTYPE declares entities
// or where it is no score-partwise.
Result<std::unique_ptr<Document>> Parse(std::string_view bytes) {
    auto document = std::make_unique<Document>();
    if (const Status decoded = Decode(bytes, *document); !decoded) return decoded.failure();
    const Source& source = document->source;
    const pugi::xml_parse_result parsed =
        document->xml.load_buffer(source.text.data(), source.text.size(),
                                  pugi::parse_default | pugi::parse_doctype, pugi::encoding_utf8);
    if (!parsed) {
        std::string what = parsed.description();
        if (!what.empty()) what[0] = static_cast<char>(std::tolower(what[0]));
        return source.At(static_cast<std::size_t>(std::max<std::ptrdiff_t>(parsed.offset, 0)),
                         "well-formed XML (" + what + ")");
    }
    for (const pugi::xml_node node : document->xml.children()) {
        if (node.type() == pugi::node_doctype &&
            std::string_view(node.value()).find("<!ENTITY") != std::string_view::npos) {
            return source.At(node, "a DOCTYPE without entities, which a score does not need");
        }
    }
    const pugi::xml_node root = document->xml.document_element();
    if (std::string_view(root.name()) == "score-timewise") {
        return source.At(root,
                         "<score-partwise> (a score-timewise is not read; notation programs "
                         "export scores partwise)");
    }
    if (std::string_view(root.name()) != "score-partwise") {
        return source.At(root, "<score-partwise>");
    }
    return document;
}

struct Read {
    std::unique_ptr<Document> document;
    musicxml::Score score;
    musicxml::Played played;
};

Result<Read> ReadAll(std::string_view bytes) {
    Result<std::unique_ptr<Document>> document = Parse(bytes);
    if (!document) return document.failure();
    Read read{std::move(*document), {}, {}};
    Result<musicxml::Score> score =
        musicxml::ReadScore(read.document->xml.document_element(), read.document->source);
    if (!score) return score.failure();
    read.score = std::move(*score);
    Result<musicxml::Played> played = musicxml::PlayOrder(read.score.bars);
    if (!played) return played.failure();
    read.played = std::move(*played);
    return read;
}

// What the reader chose for the part: the tempo it took, the repeats it unrolled, what it
// left out and what sounds together.
std::vector<std::string> ChoicesOf(const Read& read, const musicxml::Part& part,
                                   const musicxml::Timed& timed) {
    std::vector<std::string> choices;
    const musicxml::Played& played = read.played;
    if (!timed.tempo_marked) choices.push_back("no tempo marked: 120 quarters a minute taken");
    std::vector<std::size_t> written(read.score.bars.size());
    std::iota(written.begin(), written.end(), 0);
    if (played.order != written) {
        choices.push_back(std::string(played.jumps > 0 ? "repeats and jumps" : "repeats") +
                          " unrolled: " + Counted(read.score.bars.size(), "measure", "measures") +
                          " play as " + std::to_string(played.order.size()));
    }
    if (part.chords > 0) {
        choices.push_back(Counted(part.chords, "chord", "chords") + " reduced to " +
                          (part.chords == 1 ? "its" : "their") + " highest note");
    }
    if (part.voices.size() > 1) {
        choices.push_back(std::to_string(part.voices.size()) +
                          " voices reduced to their highest note");
    }
    if (part.grace > 0) {
        choices.push_back(Counted(part.grace, "grace note", "grace notes") + " left out");
    }
    if (part.cue > 0) choices.push_back(Counted(part.cue, "cue note", "cue notes") + " left out");
    if (part.unpitched > 0) {
        choices.push_back(Counted(part.unpitched, "unpitched note", "unpitched notes") +
                          " left out");
    }
    return choices;
}

// The first text of `path` under the root, trimmed.
std::string TextAt(pugi::xml_node root, const char* path) {
    return Trimmed(root.first_element_by_path(path).child_value());
}

std::string Composer(pugi::xml_node root) {
    for (const pugi::xml_node creator : root.child("identification").children("creator")) {
        if (std::string_view(creator.attribute("type").value()) == "composer") {
            return Trimmed(creator.child_value());
        }
    }
    return {};
}

}  // namespace

namespace musicxml {

Failure Source::At(std::size_t offset, std::string_view expected) const {
    offset = std::min(offset, text.size());
    std::string place = TextPlace(text, offset);
    if (converted) {  // in characters, as the input has them
        const std::size_t newline = text.substr(0, offset).rfind('\n');
        const std::size_t from = newline == std::string_view::npos ? 0 : newline + 1;
        const std::string_view before = text.substr(from, offset - from);
        const auto column = 1 + std::count_if(before.begin(), before.end(), [](char ch) {
                                return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
                            });
        place = place.substr(0, place.find(", column ")) + ", column " + std::to_string(column);
    }
    if (archived.empty()) return {0, place, "expected " + std::string(expected), false};
    return {0, {}, archived + ", " + place + ": expected " + std::string(expected), false};
}

// pugixml places an element at its name: the place is its tag's '<'.
Failure Source::At(pugi::xml_node node, std::string_view expected) const {
    const auto name = static_cast<std::size_t>(std::max<std::ptrdiff_t>(node.offset_debug(), 0));
    const std::size_t tag = text.rfind('<', name);
    return At(tag == std::string_view::npos ? name : tag, expected);
}

}  // namespace musicxml

Result<Melody> ReadMusicXml(std::string_view bytes, const ImportOptions& options) {
    Result<Read> read = ReadAll(bytes);
    if (!read) return read.failure();
    const musicxml::Score& score = read->score;
    Melody melody;
    for (const musicxml::Part& part : score.parts) melody.part_names.push_back(part.name);
    const Result<Picked> picked = Pick(melody.part_names, options.part, "part", "--part");
    if (!picked) return picked.failure();
    const Result<musicxml::Timed> timed = musicxml::TimedPart(score, picked->index, read->played);
    if (!timed) return timed.failure();
    for (const musicxml::TimedNote& note : timed->notes) {
        melody.notes.push_back({note.start_s, note.end_s, KeyHz(note.key), picked->index});
    }
    melody.begin_s = 0.0;  // a rest before the first note is the score's
    melody.end_s = timed->end_s;
    const pugi::xml_node root = read->document->xml.document_element();
    melody.title = TextAt(root, "work/work-title");
    if (melody.title.empty()) melody.title = TextAt(root, "movement-title");
    melody.artist = Composer(root);
    melody.rights = TextAt(root, "identification/rights");
    if (picked->choice) melody.choices.push_back(*picked->choice);
    for (std::string& choice : ChoicesOf(*read, score.parts[picked->index], *timed)) {
        melody.choices.push_back(std::move(choice));
    }
    return melody;
}

Result<std::vector<std::string>> ListMusicXml(std::string_view bytes) {
    const Result<Read> read = ReadAll(bytes);
    if (!read) return read.failure();
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < read->score.parts.size(); ++i) {
        const Result<musicxml::Timed> timed = musicxml::TimedPart(read->score, i, read->played);
        if (!timed) return timed.failure();
        std::string line = std::to_string(i + 1) + ": " + read->score.parts[i].name;
        const std::vector<musicxml::TimedNote>& notes = timed->notes;
        if (notes.empty()) {
            lines.push_back(line + " (no notes)");
            continue;
        }
        const auto [low, high] =
            std::minmax_element(notes.begin(), notes.end(),
                                [](const musicxml::TimedNote& a, const musicxml::TimedNote& b) {
                                    return a.key < b.key;
                                });
        lines.push_back(line + " (" + Counted(notes.size(), "note", "notes") + ", " +
                        KeyName(low->key) + " to " + KeyName(high->key) + ")");
    }
    return lines;
}

}  // namespace exporter
