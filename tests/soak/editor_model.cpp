#include "soak/editor_model.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "soak/speaker_pitch.h"

namespace soak {
namespace {

constexpr std::size_t kMostSteps = 556;
constexpr std::uint16_t kRestHz = 30000;
constexpr long kPageSteps = 34;  // the steps the editor shows at once
constexpr int kDelayStepMs = 10;
constexpr int kOctave = 12;

// The song being edited with its cursor and the selection's anchor: what undo restores.
struct Edited {
    std::array<std::string, kSongTexts> texts;
    std::uint16_t delay_ms = 0;
    std::vector<std::uint16_t> tones;
    std::size_t cursor = 0;
    std::optional<std::size_t> anchor;
};

struct Edit {
    Edited before;
    Edited after;
};

struct Steps {
    std::size_t first = 0;
    std::size_t end = 0;
    bool Empty() const { return end <= first; }
};

class Visit {
public:
    Visit(ProgramState& state, Disk& disk, const std::vector<SoakKey>& keys, std::size_t at,
          PassOutcome& out)
        : s_(state), disk_(disk), keys_(keys), at_(at), out_(out), visit_(out.visit.emplace()) {}

    std::size_t Run() {
        s_.working_bound = true;  // it reads the working file
        const WorkingFile entry = disk_.working;
        Open();
        while (!leaving_ && !out_.keys_ran_out) {
            const std::optional<SoakKey> key = NextKey();
            if (!key) {
                out_.keys_ran_out = true;
            } else {
                Key(*key);
            }
        }
        if (!out_.keys_ran_out && !out_.exit_code) Leave(entry);
        return at_;
    }

private:
    // The working file's song, its texts and delay as a load reads them; the fields' without one.
    void Open() {
        s_.shown_step = s_.pitch_step;  // the letters' tones are the pitch step's from the start
        std::copy(s_.fields.begin() + 1, s_.fields.end(), e_.texts.begin());
        e_.delay_ms = s_.delay_ms;
        if (!disk_.working) return;
        const LoadedSong header = LoadOf(*disk_.working);
        for (std::size_t i = 0; i < kSongTexts; ++i) {
            if (header.texts[i]) e_.texts[i] = *header.texts[i];
        }
        if (header.delay_ms) e_.delay_ms = *header.delay_ms;
        e_.tones = SongTones(*disk_.working);
    }

    // The main screen takes the song's texts and delay and shows its tones; a visit that changed
    // the working file is what its Ctrl+Z takes back.
    void Leave(const WorkingFile& entry) {
        std::copy(e_.texts.begin(), e_.texts.end(), s_.fields.begin() + 1);
        s_.delay_ms = e_.delay_ms;
        s_.graph_cursor = static_cast<std::uint16_t>(kGraphFirstX + e_.tones.size());
        if (disk_.working != entry) RememberWorkingFile(s_, entry);
    }

    // Keys whole, with their modifiers; a typed text reads codes, an extended key's in two.
    std::optional<SoakKey> NextKey() {
        if (pending_) return std::exchange(pending_, std::nullopt);
        if (at_ >= keys_.size()) return std::nullopt;
        return keys_[at_++];
    }
    std::optional<std::uint8_t> NextCode() {
        if (pending_) return std::exchange(pending_, std::nullopt)->second;
        if (at_ >= keys_.size()) return std::nullopt;
        const SoakKey key = keys_[at_++];
        if (key.code == 0) pending_ = key;
        return key.code;
    }

    void Key(SoakKey key) {
        const std::uint8_t code = key.code;
        if (code == 0) return ExtendedKey(key);
        if ((key.held & kCtrl) != 0) return ControlKey(key);
        if (code == kEsc) {
            leaving_ = true;
            visit_.left_by_esc = true;
        } else if (code == kBackspace) {
            const Steps selected = Selected();
            if (!selected.Empty()) return DeleteSteps(selected);
            if (e_.cursor == 0) return Refuse();
            const std::size_t before = std::min(e_.cursor, e_.tones.size()) - 1;
            DeleteSteps({before, before + 1});
        } else if (code == kSpace) {
            Play();
        } else if (code == '.') {
            SetStep(kRestHz);
        } else if (code == '[' || code == ']') {
            Edited after = e_;
            after.delay_ms =
                static_cast<std::uint16_t>(e_.delay_ms + (code == '[' ? -1 : 1) * kDelayStepMs);
            Commit(std::move(after));
        } else if (IsPitchKey(code)) {
            s_.pitch_step = PitchStepAfter(s_.pitch_step, code);
            s_.shown_step = s_.pitch_step;
        } else if (IsLetter(code)) {
            Letter(code);
        }
    }

    void ExtendedKey(SoakKey key) {
        const bool shift = (key.held & kShift) != 0;
        const long cursor = static_cast<long>(e_.cursor);
        switch (key.second) {
            case kUp:
            case kLeft:
                return Move(cursor - 1, shift);
            case kDown:
            case kRight:
                return Move(cursor + 1, shift);
            case kPgUp:
                return Move(cursor - kPageSteps, shift);
            case kPgDn:
                return Move(cursor + kPageSteps, shift);
            case kHome:
                return Move(0, shift);
            case kEnd:
                return Move(static_cast<long>(e_.tones.size()) - 1, shift);
            case kCtrlUp:
            case kCtrlDown:
                return Transpose((shift ? kOctave : 1) * (key.second == kCtrlUp ? 1 : -1));
            case kDel: {
                const Steps selected = Selected();
                if (!selected.Empty()) return DeleteSteps(selected);
                if (e_.cursor >= e_.tones.size()) return Refuse();
                return DeleteSteps({e_.cursor, e_.cursor + 1});
            }
            case kIns:
                if (e_.cursor >= e_.tones.size()) return Refuse();
                return Commit(Replaced({e_.cursor, e_.cursor}, {e_.tones[e_.cursor]}, e_.cursor));
            case kF1:
                if (const auto name = Typed(kFileNameLimit, false)) s_.fields[0] = *name;
                return;
            case kF2:
                return Save();
            case kF3:
                return Load();
            case kF4:
                leaving_ = true;
                return;
            default:
                if (key.second >= kAlt1 && key.second <= kAlt6) return SetText(key.second - kAlt1);
        }
    }

    void ControlKey(SoakKey key) {
        const bool shift = (key.held & kShift) != 0;
        const Steps selected = Selected();
        const std::vector<std::uint16_t> steps(e_.tones.begin() + selected.first,
                                               e_.tones.begin() + selected.end);
        switch (key.code) {
            case 'C' - '@':
                clipboard_ = steps;
                return;
            case 'X' - '@':
                if (selected.Empty()) return Refuse();
                clipboard_ = steps;
                return DeleteSteps(selected);
            case 'V' - '@':
                if (clipboard_.empty()) return Refuse();
                return Commit(Replaced(selected, clipboard_, selected.first + clipboard_.size()));
            case 'Z' - '@':
                return Retrace(shift);
            case 'Y' - '@':
                return Retrace(true);
            default:
                return;
        }
    }

    // The steps between the anchor and the cursor, the later of the two left out.
    Steps Selected() const {
        const std::size_t size = e_.tones.size();
        if (!e_.anchor) return {std::min(e_.cursor, size), std::min(e_.cursor, size)};
        return {std::min({*e_.anchor, e_.cursor, size}),
                std::min(std::max(*e_.anchor, e_.cursor), size)};
    }

    void Move(long to, bool selecting) {
        const std::size_t target =
            std::min(static_cast<std::size_t>(std::max(to, 0L)), e_.tones.size());
        if (!selecting) e_.anchor.reset();
        if (selecting && !e_.anchor) e_.anchor = e_.cursor;
        e_.cursor = target;
        if (e_.anchor == e_.cursor) e_.anchor.reset();
    }

    // The steps replaced by `inserted`, the cursor then at `cursor` and nothing selected; none
    // where the song would pass its bound.
    std::optional<Edited> Replaced(Steps steps, const std::vector<std::uint16_t>& inserted,
                                   std::size_t cursor) const {
        const std::size_t removed = steps.end - steps.first;
        if (e_.tones.size() - removed + inserted.size() > kMostSteps) return std::nullopt;
        Edited after = e_;
        const auto first = after.tones.begin() + static_cast<std::ptrdiff_t>(steps.first);
        after.tones.erase(first, first + static_cast<std::ptrdiff_t>(removed));
        after.tones.insert(after.tones.begin() + static_cast<std::ptrdiff_t>(steps.first),
                           inserted.begin(), inserted.end());
        after.cursor = cursor;
        after.anchor.reset();
        return after;
    }

    void DeleteSteps(Steps steps) { Commit(Replaced(steps, {}, steps.first)); }
    void Refuse() { ++visit_.refused; }

    // An edit: into the history, and the working file replaced by the song at once.
    void Commit(std::optional<Edited> after) {
        if (!after) return Refuse();
        done_.push_back({e_, *after});
        undone_.clear();
        e_ = std::move(*after);
        disk_.working = SongBytes(e_.texts, e_.delay_ms, e_.tones);
        ++visit_.edits;
    }

    void Retrace(bool redo) {
        std::vector<Edit>& from = redo ? undone_ : done_;
        std::vector<Edit>& other = redo ? done_ : undone_;
        if (from.empty()) return;
        other.push_back(std::move(from.back()));
        from.pop_back();
        e_ = redo ? other.back().after : other.back().before;
        disk_.working = SongBytes(e_.texts, e_.delay_ms, e_.tones);
        ++(redo ? visit_.redos : visit_.undos);
    }

    void Poll(std::uint16_t hz) { visit_.polls.push_back({at_, disk_.working, hz}); }

    void SetStep(std::uint16_t hz) {
        const std::size_t at = e_.cursor;
        Commit(Replaced({at, at < e_.tones.size() ? at + 1 : at}, {hz}, at + 1));
    }

    // The letter's tone as the keyboard shows it, sounded whether the step took it or not.
    void Letter(std::uint8_t code) {
        const bool capital = code <= 'Z';
        const auto entry =
            static_cast<std::uint16_t>((code - (capital ? 'A' : 'a')) * s_.shown_step);
        const auto hz = static_cast<std::uint16_t>(capital ? 2 * entry : entry);
        SetStep(hz);
        Poll(hz);
    }

    void Transpose(int semitones) {
        Steps steps = Selected();
        if (steps.Empty()) steps = {0, e_.tones.size()};
        if (steps.Empty()) return Refuse();
        Edited after = e_;
        for (std::size_t k = steps.first; k < steps.end; ++k) {
            const std::optional<std::uint16_t> moved = TransposedTone(e_.tones[k], semitones);
            if (!moved) return Refuse();
            after.tones[k] = *moved;
        }
        Commit(std::move(after));
    }

    // From the cursor, a key read at each step: Space or Esc stops, the cursor where it got to.
    void Play() {
        for (std::size_t k = e_.cursor; k < e_.tones.size(); ++k) {
            e_.cursor = k;
            e_.anchor.reset();
            Poll(e_.tones[k]);
            ++visit_.playback_steps;
            const std::optional<SoakKey> key = NextKey();
            if (key && (key->code == kSpace || key->code == kEsc)) return;
        }
    }

    // As the field editor takes it: emptied, letters and digits (blanks where allowed) until
    // Enter or the limit.
    std::optional<std::string> Typed(std::size_t limit, bool blanks) {
        std::string text;
        while (text.size() < limit) {
            const std::optional<std::uint8_t> code = NextCode();
            if (!code) {
                out_.keys_ran_out = true;
                return std::nullopt;
            }
            if (*code == kEnter) break;
            if (IsLetterOrDigit(*code) || (blanks && *code == kSpace))
                text += static_cast<char>(*code);
        }
        return text;
    }

    void SetText(std::size_t index) {
        const std::optional<std::string> text = Typed(kInfoTextLimit, true);
        if (!text) return;
        Edited after = e_;
        after.texts[index] = *text;
        Commit(std::move(after));
    }

    void Save() {
        if (!disk_.working) {
            out_.exit_code = 2;  // no working file to save: the program ends here
            leaving_ = true;
            return;
        }
        out_.saved.push_back(SongFileName(s_));
        disk_.songs[out_.saved.back()] = *disk_.working;
    }

    // The working file as the load writes it, and the editor's song taken from it; the texts and
    // the delay that a short song gives none of stay as they were.
    void Load() {
        const auto song = disk_.songs.find(SongFileName(s_));
        if (song == disk_.songs.end()) {
            ++out_.loads_missed;
            return;
        }
        const LoadedSong loaded = LoadOf(song->second);
        Edited after = e_;
        for (std::size_t i = 0; i < kSongTexts; ++i) {
            if (loaded.texts[i]) after.texts[i] = *loaded.texts[i];
        }
        if (loaded.delay_ms) after.delay_ms = *loaded.delay_ms;
        after.tones = SongTones(loaded.working);
        after.cursor = 0;
        after.anchor.reset();
        done_.push_back({e_, after});
        undone_.clear();
        e_ = std::move(after);
        disk_.working = loaded.working;
        ++visit_.edits;
        out_.loaded.push_back(song->first);
        out_.loads_cut += loaded.cut;
    }

    ProgramState& s_;
    Disk& disk_;
    const std::vector<SoakKey>& keys_;
    std::size_t at_;
    PassOutcome& out_;
    VisitOutcome& visit_;
    std::optional<SoakKey> pending_;  // an extended key whose second code a text has not read
    Edited e_;
    std::vector<std::uint16_t> clipboard_;
    std::vector<Edit> done_;
    std::vector<Edit> undone_;
    bool leaving_ = false;
};

}  // namespace

std::size_t ModelVisit(ProgramState& state, Disk& disk, const std::vector<SoakKey>& keys,
                       std::size_t at, PassOutcome& out) {
    return Visit(state, disk, keys, at, out).Run();
}

}  // namespace soak
