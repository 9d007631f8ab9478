#include "export/play_string.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "export/broken_input.h"
#include "export/counted.h"

namespace exporter {
namespace {

constexpr int kDefaultTempo = 120;
constexpr int kLowestTempo = 32;
constexpr int kHighestTempo = 255;
constexpr int kDefaultLength = 4;
constexpr int kShortestLength = 64;  // L64, a 64th
constexpr int kDefaultOctave = 4;
constexpr int kHighestOctave = 6;
constexpr int kHighestNote = 84;
constexpr int kLoudest = 100;   // QB64's V
constexpr int kLastVoice = 99;  // QB64's @, its waveforms
// O0 C is key 24 (C1), so that O3 C is middle C, key 60, and N n is key n + 23.
constexpr int kKeyOfOctaveZero = 24;
constexpr int kKeyOfNoteZero = kKeyOfOctaveZero - 1;
constexpr int kLowestKey = kKeyOfOctaveZero;
constexpr int kHighestKey = kKeyOfOctaveZero + 12 * (kHighestOctave + 1) - 1;
constexpr double kWholeNoteSeconds = 240.0;  // at one quarter note a minute
constexpr double kNormalSounds = 7.0 / 8.0;
constexpr double kLegatoSounds = 1.0;
constexpr double kStaccatoSounds = 3.0 / 4.0;
// The writer's lengths take up to three dots, 15/8 of the plain length.
constexpr int kMostDots = 3;
constexpr long kWholeNoteMsQuarters = 240000;  // a whole note lasts this / T ms

constexpr std::array<std::string_view, 12> kKeyNames{"C",  "C#", "D",  "D#", "E",  "F",
                                                     "F#", "G",  "G#", "A",  "A#", "B"};

bool IsSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }
bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
char Upper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

// The semitone above C of a note's letter.
std::optional<int> SemitoneOf(char letter) {
    switch (letter) {
        case 'C':
            return 0;
        case 'D':
            return 2;
        case 'E':
            return 4;
        case 'F':
            return 5;
        case 'G':
            return 7;
        case 'A':
            return 9;
        case 'B':
            return 11;
        default:
            return std::nullopt;
    }
}
bool HasBlackKeyAbove(int semitone) { return semitone != 4 && semitone != 11; }
bool HasBlackKeyBelow(int semitone) { return semitone != 0 && semitone != 5; }

class Player {
public:
    explicit Player(std::string_view text) : text_(text) {}

    Result<Melody> Play() {
        for (SkipSpaces(); !AtEnd(); SkipSpaces()) {
            if (Status played = Command(); !played) return played.failure();
        }
        // A pause before the first note or after the last belongs to the tune.
        melody_.begin_s = 0.0;
        melody_.end_s = at_s_;
        if (volumes_ > 0) {
            melody_.choices.push_back(Counted(volumes_, "volume (V)", "volumes (V)") +
                                      " left out: the speaker has one loudness");
        }
        if (voices_ > 0) {
            melody_.choices.push_back(Counted(voices_, "voice (@)", "voices (@)") +
                                      " left out: the speaker has one voice");
        }
        return std::move(melody_);
    }

private:
    bool AtEnd() const { return at_ >= text_.size(); }
    char Peek() const { return AtEnd() ? '\0' : Upper(text_[at_]); }
    void SkipSpaces() {
        while (!AtEnd() && IsSpace(text_[at_])) ++at_;
    }
    Failure Fail(std::size_t byte, std::string_view expected) const {
        return BrokenInText(text_, byte, expected);
    }

    // A number from `lowest` to `highest` after a command, spaces before it taken.
    Status Number(int lowest, int highest, int& value, std::string_view what) {
        SkipSpaces();
        const std::size_t start = at_;
        if (!IsDigit(Peek())) return Fail(start, what);
        long number = 0;
        while (IsDigit(Peek())) number = std::min(number * 10 + (text_[at_++] - '0'), 100000L);
        if (number < lowest || number > highest) return Fail(start, what);
        value = static_cast<int>(number);
        return Done{};
    }
    int Dots() {
        int dots = 0;
        for (SkipSpaces(); Peek() == '.'; SkipSpaces()) {
            ++dots;
            ++at_;
        }
        return dots;
    }
    // A note of `key` (or a rest, kRestKey) of the length 1 / divisor with its dots, sounding
    // for `sounds` of it.
    void Sound(int key, int divisor, int dots, double sounds) {
        const double length_s =
            kWholeNoteSeconds / (tempo_ * divisor) * (2.0 - std::pow(0.5, dots));
        if (key != kRestKey) {
            melody_.notes.push_back({at_s_, at_s_ + length_s * sounds, KeyHz(key)});
        }
        at_s_ += length_s;
    }

    Status Note(int semitone) {
        SkipSpaces();
        const std::size_t accidental_at = at_;
        if (Peek() == '#' || Peek() == '+') {
            if (!HasBlackKeyAbove(semitone)) return Fail(accidental_at, "a sharp of a black key");
            ++semitone;
            ++at_;
        } else if (Peek() == '-') {
            if (!HasBlackKeyBelow(semitone)) return Fail(accidental_at, "a flat of a black key");
            --semitone;
            ++at_;
        }
        SkipSpaces();
        int divisor = length_;
        if (IsDigit(Peek())) {
            if (Status length = Number(1, kShortestLength, divisor, "a length from 1 to 64");
                !length) {
                return length;
            }
        }
        Sound(kKeyOfOctaveZero + 12 * octave_ + semitone, divisor, Dots(), sounds_);
        return Done{};
    }

    Status Mode() {
        SkipSpaces();
        switch (Peek()) {
            case 'N':
                sounds_ = kNormalSounds;
                break;
            case 'L':
                sounds_ = kLegatoSounds;
                break;
            case 'S':
                sounds_ = kStaccatoSounds;
                break;
            case 'F':
            case 'B':
                break;  // foreground or background: the same music
            default:
                return Fail(at_, "MN, ML, MS, MF or MB");
        }
        ++at_;
        return Done{};
    }

    Status Command() {
        const char command = Peek();
        const std::size_t command_at = at_;
        ++at_;
        if (const auto semitone = SemitoneOf(command)) return Note(*semitone);
        int value = 0;
        switch (command) {
            case 'T':
                return Number(kLowestTempo, kHighestTempo, tempo_, "a tempo from 32 to 255");
            case 'L':
                return Number(1, kShortestLength, length_, "a length from 1 to 64");
            case 'O':
                return Number(0, kHighestOctave, octave_, "an octave from 0 to 6");
            case '<':
                octave_ = std::max(0, octave_ - 1);
                return Done{};
            case '>':
                octave_ = std::min(kHighestOctave, octave_ + 1);
                return Done{};
            case 'M':
                return Mode();
            case 'N':
                if (Status note = Number(0, kHighestNote, value, "a note from 0 to 84"); !note) {
                    return note;
                }
                Sound(value == 0 ? kRestKey : kKeyOfNoteZero + value, length_, Dots(), sounds_);
                return Done{};
            case 'P':
                if (Status pause = Number(1, kShortestLength, value, "a pause from 1 to 64");
                    !pause) {
                    return pause;
                }
                Sound(kRestKey, value, Dots(), 0.0);
                return Done{};
            case 'V':  // QB64's volume and voice, which the speaker has one of
                ++volumes_;
                return Number(0, kLoudest, value, "a volume from 0 to 100");
            case '@':
                ++voices_;
                return Number(0, kLastVoice, value, "a voice from 0 to 99");
            default:
                return Fail(command_at, "a PLAY command: A to G, N, P, L, T, O, <, >, or M");
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
    int tempo_ = kDefaultTempo;
    int length_ = kDefaultLength;
    int octave_ = kDefaultOctave;
    double sounds_ = kNormalSounds;
    double at_s_ = 0.0;
    int volumes_ = 0;
    int voices_ = 0;
    Melody melody_;
};

// A length as BASIC writes it: the whole note / divisor, and its dots.
struct Length {
    int divisor = 0;
    int dots = 0;
};
int CharsOf(Length length) {
    return static_cast<int>(std::to_string(length.divisor).size()) + length.dots;
}
// A length with `dots` dots is (2^(dots+1) - 1) / 2^dots of the plain one: this numerator.
long DottedNumerator(int dots) { return (2L << dots) - 1; }

// The shortest way to write `whole_num / whole_den` of a whole note, if there is one.
std::optional<Length> LengthOf(long whole_num, long whole_den) {
    std::optional<Length> best;
    for (int dots = 0; dots <= kMostDots; ++dots) {
        const long num = DottedNumerator(dots) * whole_den;
        const long den = (1L << dots) * whole_num;
        if (num % den != 0 || num / den < 1 || num / den > kShortestLength) continue;
        const Length length{static_cast<int>(num / den), dots};
        if (!best || CharsOf(length) < CharsOf(*best)) best = length;
    }
    return best;
}

// One step: the length 1 / divisor with its dots (none or one) at the tempo.
struct StepValue {
    int tempo;
    Length length;
    long WholeNum() const { return DottedNumerator(length.dots); }
    long WholeDen() const { return (1L << length.dots) * length.divisor; }
};

// The step lengths at tempos BASIC takes that last the delay exactly, else the nearest.
std::vector<StepValue> StepValuesOf(std::uint16_t delay_ms) {
    std::vector<StepValue> exact;
    std::vector<StepValue> nearest;
    double nearest_error = std::numeric_limits<double>::infinity();
    for (int tempo = kLowestTempo; tempo <= kHighestTempo; ++tempo) {
        for (int divisor = 1; divisor <= kShortestLength; ++divisor) {
            for (int dots = 0; dots <= 1; ++dots) {
                const StepValue step{tempo, {divisor, dots}};
                const long ms_num = kWholeNoteMsQuarters * step.WholeNum();
                const long ms_den = step.WholeDen() * tempo;
                if (ms_num == delay_ms * ms_den) exact.push_back(step);
                const double error =
                    std::abs(static_cast<double>(ms_num) / ms_den - static_cast<double>(delay_ms));
                if (error < nearest_error - 1e-9) {
                    nearest_error = error;
                    nearest.clear();
                }
                if (error <= nearest_error + 1e-9) nearest.push_back(step);
            }
        }
    }
    return exact.empty() ? nearest : exact;
}

struct Piece {
    int key;
    Length length;
};

// Each note in as few lengths as hold it, the longest first.
std::vector<Piece> PiecesOf(const std::vector<KeyedNote>& notes, const StepValue& step) {
    std::vector<Piece> pieces;
    // The longest length, a whole note with three dots, is 15/8.
    const long longest_steps = 15 * step.WholeDen() / (8 * step.WholeNum());
    for (const KeyedNote& note : notes) {
        for (long left = note.steps; left > 0;) {
            for (long steps = std::min(left, longest_steps); steps > 0; --steps) {
                if (const auto length = LengthOf(steps * step.WholeNum(), step.WholeDen())) {
                    pieces.push_back({note.key, *length});
                    left -= steps;
                    break;
                }
            }
        }
    }
    return pieces;
}

std::string TextOf(const std::vector<KeyedNote>& notes, const StepValue& step) {
    const std::vector<Piece> pieces = PiecesOf(notes, step);
    // The commonest length of a note goes to L (a pause always names its own).
    int length = step.length.divisor;
    long length_count = 0;
    for (int divisor = 1; divisor <= kShortestLength; ++divisor) {
        const long count = std::count_if(pieces.begin(), pieces.end(), [&](const Piece& piece) {
            return piece.key != kRestKey && piece.length.divisor == divisor;
        });
        if (count > length_count) {
            length = divisor;
            length_count = count;
        }
    }
    std::string text = "T" + std::to_string(step.tempo) + "L" + std::to_string(length) + "ML";
    int octave = -1;  // none written yet
    for (const Piece& piece : pieces) {
        if (piece.key == kRestKey) {
            text += "P" + std::to_string(piece.length.divisor);
        } else {
            const int key_octave = (piece.key - kKeyOfOctaveZero) / 12;
            if (octave >= 0 && key_octave == octave + 1) {
                text += '>';
            } else if (octave >= 0 && key_octave == octave - 1) {
                text += '<';
            } else if (key_octave != octave) {
                text += "O" + std::to_string(key_octave);
            }
            octave = key_octave;
            text += kKeyNames[static_cast<std::size_t>(piece.key % 12)];
            if (piece.length.divisor != length) text += std::to_string(piece.length.divisor);
        }
        text.append(static_cast<std::size_t>(piece.length.dots), '.');
    }
    return text;
}

}  // namespace

Result<Melody> ReadPlayString(std::string_view text) { return Player(text).Play(); }

WrittenText WritePlayString(const song::Song& song) {
    const KeyedNotes keyed = KeyedNotesOf(song, kLowestKey, kHighestKey);
    WrittenText written{{}, keyed.largest_error_cents, keyed.moved_by_octaves};
    for (const StepValue& step : StepValuesOf(song.delay_ms)) {
        std::string text = TextOf(keyed.notes, step);
        if (written.text.empty() || text.size() < written.text.size()) written.text = text;
    }
    return written;
}

}  // namespace exporter
