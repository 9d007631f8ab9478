// The reading of one ABC tune, line by line: its header's fields (abc_tune.cpp), then its
// music (abc_music.cpp), each voice with what carries from one note to the next.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export/abc_fields.h"
#include "export/abc_tune.h"

namespace exporter::abc {

// A note's letter (0 for C to 6 for B), its octave (4 for C to B, 5 for c to b) and its key.
struct Pitch {
    int letter = 0;
    int octave = 4;
    double key = 60;
};

// What a voice's music carries from one note to the next while it is read.
struct VoiceState {
    Key key{};
    double unit = 1.0 / 8;
    Meter meter;
    std::map<std::pair<int, int>, double> accidentals;  // of a letter and octave, to the bar line
    std::optional<Pitch> tie;                           // the note a tie comes from
    std::optional<Pitch> last_pitch;                    // of the last note or chord
    std::optional<std::size_t> last_note;               // its item, for a broken rhythm
    double broken = 1.0;                                // the next note's share after > or <
    int tuplet_left = 0;                                // notes still in a tuplet
    double tuplet = 1.0;                                // their share of their length
};

class TuneReader {
public:
    explicit TuneReader(std::string_view text) : text_(text) {}
    Result<Tune> Read(std::size_t begin, std::size_t end);

private:
    // abc_tune.cpp: the fields.
    Status HeaderField(char letter, const Value& value);
    void StartMusic();
    Status MusicField(char letter, const Value& value);  // also [K:G] among the notes
    std::size_t VoiceOf(const VoiceField& field);
    std::size_t Current();  // the voice being read, the tune's only one where none was named
    VoiceState& State() { return states_[Current()]; }
    std::vector<Item>& Items() { return tune_.voices[Current()].items; }

    // abc_music.cpp: a line of music, and each of its pieces from `at`, moving past it.
    Status Music(const Value& line);
    Status Piece(const Value& line, std::size_t& at);
    Status Extra(const Value& line, std::size_t& at);  // an annotation, decoration, grace notes
    Status Bracket(const Value& line, std::size_t& at);
    Result<Pitch> ReadPitch(const Value& line, std::size_t& at);
    Result<double> ReadLength(const Value& line, std::size_t& at);
    Status ReadNote(const Value& line, std::size_t& at);
    Status ReadChord(const Value& line, std::size_t& at);
    Status ReadRest(const Value& line, std::size_t& at);
    Status ReadBar(const Value& line, std::size_t& at);
    Result<std::uint64_t> ReadEndings(const Value& line, std::size_t& at);
    Status ReadTuplet(const Value& line, std::size_t& at);
    Status ReadBroken(const Value& line, std::size_t& at);
    void AddNote(Note note);

    std::string_view text_;
    Tune tune_;
    std::vector<std::string> voice_ids_;
    std::vector<VoiceState> states_;
    std::optional<std::size_t> voice_;
    // The header's settings, each voice's at its start.
    VoiceState header_;
    bool unit_given_ = false;
    std::optional<TempoMark> tempo_;
    std::optional<char> part_;          // the part the music is in, of P:
    std::string* continued_ = nullptr;  // the title or composer that +: goes on with
};

}  // namespace exporter::abc
