// The random mix of keys: phrases of the main screen (letters, recordings, playbacks, names,
// texts, saves and loads), the main screen's undo and visits to the editor.
#include <array>
#include <random>
#include <string>

#include "soak/keys.h"
#include "soak/song_bytes.h"

namespace soak {
namespace {

// The songs the runner puts in the directory (SeedSongs): a phrase loads one of them and then
// names another file, so that a later save does not overwrite it.
constexpr std::array<std::string_view, 5> kSeedNames{"a", "long", "short", "empty", "zero"};
// File names the editor is given most of the time, so that saves and loads meet.
constexpr std::array<std::string_view, 5> kNamePool{"song", "b2", "Mix9", "output", ""};

class Mix {
public:
    explicit Mix(std::uint64_t seed) : rng_(seed) {}

    std::vector<SoakKey> Take(std::size_t count) {
        while (keys_.size() < count) Phrase();
        keys_.resize(count);
        return std::move(keys_);
    }

private:
    std::uint64_t Below(std::uint64_t n) { return rng_() % n; }
    bool Percent(unsigned percent) { return Below(100) < percent; }
    void Add(SoakKey key) { keys_.push_back(key); }
    void Add(char ch) { keys_.push_back(Char(ch)); }

    char RandomLetter() { return static_cast<char>((Percent(12) ? 'A' : 'a') + Below(26)); }
    char RandomAlnum() {
        constexpr std::string_view kChars =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        return kChars[Below(kChars.size())];
    }
    void Letters(std::uint64_t count) {
        for (std::uint64_t i = 0; i < count; ++i) Add(RandomLetter());
    }
    void PitchKey() {
        constexpr std::string_view kAudible = "123456789";
        constexpr std::string_view kOthers = "0+-*/";
        Add(Percent(70) ? kAudible[Below(kAudible.size())] : kOthers[Below(kOthers.size())]);
    }
    // Mostly small delays: a walk between 0 and 150 ms that now and then wraps below 0 and
    // comes back over 65535.
    void DelayKey() {
        bool down = Percent(50);
        if (delay_ms_ > 30000) {
            down = false;
        } else if (delay_ms_ >= 150) {
            down = true;
        } else if (delay_ms_ == 0) {
            down = Percent(5);
        }
        Add(down ? '[' : ']');
        delay_ms_ = static_cast<std::uint16_t>(delay_ms_ + (down ? -10 : 10));
    }
    void Junk() {
        constexpr std::array<char, 4> kJunk{static_cast<char>(kBackspace), static_cast<char>(kTab),
                                            '.', ','};
        Add(kJunk[Below(kJunk.size())]);
    }

    void ToggleRecording() {
        Add(static_cast<char>(kEnter));
        recording_ = !recording_;
    }
    // The Enter that ends a field, or the recording when the field editor did not run.
    void EndField() {
        Add(static_cast<char>(kEnter));
        recording_ = false;
    }

    void Recording() {
        ToggleRecording();
        // Now and then one that fills the graph, so that the 557th letter ends it.
        const std::uint64_t tones = Percent(1) ? 590 + Below(20) : Below(40);
        for (std::uint64_t i = 0, recorded = 0; i < tones; ++i) {
            if (Percent(4)) {
                PitchKey();
                continue;
            }
            if (Percent(1)) {
                NotWhileRecording();
                continue;
            }
            if (Percent(2)) {
                Add(Extended(static_cast<std::uint8_t>(kAlt1 + Below(3))));  // x, y, z
            } else {
                Add(RandomLetter());
            }
            if (++recorded > static_cast<std::uint64_t>(kGraphTones)) recording_ = false;
        }
        if (Percent(85)) ToggleRecording();
    }
    // Neither the editor nor Ctrl+Z acts during a recording; F4 comes twice, so that a phrase
    // whose recording is off leaves the editor at once.
    void NotWhileRecording() {
        if (Percent(50)) return Add(CtrlLetter('z'));
        Add(Extended(kF4));
        Add(Extended(kF4));
    }
    // The keys after the Space are read by the playback, one per tone, until the next Space.
    void Playback() {
        Add(static_cast<char>(kSpace));
        const std::uint64_t during = Below(10);
        for (std::uint64_t i = 0; i < during; ++i) {
            if (Percent(80)) {
                Add(RandomLetter());
            } else {
                PitchKey();
            }
        }
        if (Percent(60)) Add(static_cast<char>(kSpace));
    }
    void TypeName(const std::string& name) {
        Add(Extended(kF1));
        for (const char ch : name) {
            if (Percent(3)) Junk();
            Add(ch);
        }
        if (name.size() < 8) EndField();  // eight letters end the edit
    }
    void EditName() {
        std::string name(kNamePool[Below(kNamePool.size())]);
        if (Percent(25)) {
            name.clear();
            for (std::uint64_t n = 1 + Below(8); n > 0; --n) name += RandomAlnum();
        }
        TypeName(name);
    }
    void LoadSeedSong() {
        TypeName(std::string(kSeedNames[Below(kSeedNames.size())]));
        Add(Extended(kF3));
        TypeName(std::string(kNamePool[Below(kNamePool.size())]));
    }
    void EditInfo() {
        Add(Extended(static_cast<std::uint8_t>(kAlt1 + Below(6))));
        const std::uint64_t length = Below(18);  // past 15 the rest are ordinary keys
        for (std::uint64_t i = 0; i < length; ++i) Add(Percent(15) ? ' ' : RandomAlnum());
        if (length < 15) EndField();
    }

    // A visit to the editor now and then, and the main screen's undo; the phrases of the main
    // screen keep their shares of the rest.
    void Phrase() {
        const std::uint64_t roll = Below(1000);
        if (roll < 65) return EditorVisit();
        if (roll < 90) return WorkingFileHistory();
        MainScreenPhrase();
    }

    void MainScreenPhrase() {
        const std::uint64_t roll = Below(1000);
        if (roll < 300) {
            Letters(1 + Below(12));
        } else if (roll < 380) {
            PitchKey();
        } else if (roll < 430) {
            for (std::uint64_t n = 1 + Below(3); n > 0; --n) DelayKey();
        } else if (roll < 570) {
            Recording();
        } else if (roll < 690) {
            Playback();
        } else if (roll < 745) {
            EditName();
        } else if (roll < 760) {
            LoadSeedSong();
        } else if (roll < 820) {
            EditInfo();
        } else if (roll < 900) {
            Add(Extended(kF2));
        } else if (roll < 970) {
            Add(Extended(kF3));
        } else if (roll < 997) {
            Junk();
        } else {
            Add(static_cast<char>(kEsc));
            recording_ = false;
        }
    }

    // Ctrl+Z and Ctrl+Y on the main screen, a few in a row.
    void WorkingFileHistory() {
        for (std::uint64_t n = 1 + Below(3); n > 0; --n) {
            Add(CtrlLetter(Percent(60) ? 'z' : 'y'));
        }
    }

    // F4, a few to a few dozen of the editor's keys, and F4 or Esc to leave. A recording that a
    // phrase left on is ended first, as F4 does nothing during one. A playback left running may
    // still eat the F4, and then the leaving F4 opens the editor on the keys that follow; the
    // Esc, which on the main screen ends the program, comes often enough to end that soon.
    void EditorVisit() {
        if (recording_) ToggleRecording();
        Add(Extended(kF4));
        for (std::uint64_t n = 1 + Below(Percent(20) ? 30 : 10); n > 0; --n) EditorKey();
        Add(Percent(40) ? Char(static_cast<char>(kEsc)) : Extended(kF4));
    }

    void EditorKey() {
        const std::uint64_t roll = Below(100);
        if (roll < 30) {
            Add(RandomLetter());
        } else if (roll < 52) {
            Movement();
        } else if (roll < 60) {
            constexpr std::array<SoakKey, 4> kSteps{
                {{'.', 0}, {0, kDel}, {kBackspace, 0}, {0, kIns}}};
            Add(kSteps[Below(kSteps.size())]);
        } else if (roll < 66) {
            Add(CtrlLetter("cxv"[Below(3)]));
        } else if (roll < 70) {
            const SoakKey key = Holding(Extended(Percent(50) ? kCtrlUp : kCtrlDown), kCtrl);
            Add(Percent(30) ? Holding(key, kShift) : key);
        } else if (roll < 78) {
            EditorHistory();
        } else if (roll < 82) {
            PitchKey();
        } else if (roll < 85) {
            Add(Percent(50) ? '[' : ']');
        } else if (roll < 88) {
            EditorPlayback();
        } else if (roll < 91) {
            EditInfo();
        } else if (roll < 93) {
            EditName();
        } else if (roll < 95) {
            Add(Extended(kF2));
        } else if (roll < 97 && Percent(30)) {
            LoadSeedSong();
        } else if (roll < 97) {
            Add(Extended(kF3));
        } else {
            Junk();
        }
    }

    void Movement() {
        constexpr std::array<std::uint8_t, 12> kMoves{kUp,   kDown,  kLeft, kRight, kUp,   kDown,
                                                      kLeft, kRight, kPgUp, kPgDn,  kHome, kEnd};
        const SoakKey move = Extended(kMoves[Below(kMoves.size())]);
        Add(Percent(35) ? Holding(move, kShift) : move);
    }

    // Undo a few times, and now and then redo some of it: Ctrl+Y or Ctrl+Shift+Z.
    void EditorHistory() {
        for (std::uint64_t n = 1 + Below(3); n > 0; --n) Add(CtrlLetter('z'));
        if (Percent(50)) return;
        for (std::uint64_t n = 1 + Below(2); n > 0; --n) {
            Add(Percent(60) ? CtrlLetter('y') : Holding(CtrlLetter('z'), kShift));
        }
    }

    // The playback reads a key a step: Space or Esc stops it, a letter is passed over. A
    // playback that ends before leaves the letters to the editor, which then stands past the
    // last step, where the Space plays nothing; the Esc would leave it, so it comes seldom.
    void EditorPlayback() {
        Add(static_cast<char>(kSpace));
        for (std::uint64_t n = Below(4); n > 0; --n) Add(RandomLetter());
        Add(static_cast<char>(Percent(95) ? kSpace : kEsc));
    }

    std::mt19937_64 rng_;
    std::vector<SoakKey> keys_;
    std::uint16_t delay_ms_ = 100;
    bool recording_ = false;  // as far as the mix's keys tell
};

}  // namespace

std::vector<SoakKey> RandomKeys(std::size_t count, std::uint64_t seed) {
    return Mix(seed).Take(count);
}

}  // namespace soak
