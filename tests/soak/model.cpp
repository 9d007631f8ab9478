#include "soak/model.h"

#include <algorithm>

#include "soak/editor_model.h"

namespace soak {
namespace {

constexpr std::uint16_t kPitchPerDigit = 100;
constexpr std::uint16_t kPitchStar = 500;
constexpr std::uint16_t kDelayStepMs = 10;

// The keyboard service: one code at a time, an extended key as 0 and then its second code.
class Codes {
public:
    Codes(ProgramState& state, const std::vector<SoakKey>& keys, std::size_t at)
        : state_(state), keys_(keys), at_(at) {}

    // False when no key is waiting.
    bool Next(std::uint8_t& code) {
        if (state_.pending_second) {
            code = *state_.pending_second;
            state_.pending_second.reset();
            return true;
        }
        if (at_ >= keys_.size()) return false;
        const SoakKey key = keys_[at_++];
        code = key.code;
        if (key.code == 0) state_.pending_second = key.second;
        return true;
    }
    std::size_t At() const { return at_; }
    void MoveTo(std::size_t at) { at_ = at; }
    const std::vector<SoakKey>& Keys() const { return keys_; }

private:
    ProgramState& state_;
    const std::vector<SoakKey>& keys_;
    std::size_t at_;
};

class Pass {
public:
    Pass(ProgramState& state, Disk& disk, const std::vector<SoakKey>& keys, std::size_t at)
        : s_(state), disk_(disk), codes_(state, keys, at) {}

    PassOutcome Run() {
        bool status_dirty = s_.passes == 0;  // the first pass draws the indicators
        std::uint8_t key = 0;
        if (codes_.Next(key) && key == 0) {
            codes_.Next(key);
            SecondCode(key);
        } else {
            status_dirty |= FirstCode(key);
        }
        if (out_.exit_code || out_.keys_ran_out) return Finish();
        Tone(current_);
        s_.shown_step = s_.pitch_step;
        if (status_dirty && !s_.playing && s_.recording) StartRecording();
        if (s_.playing) Playback();
        if (current_ == kEsc) ShutDown();
        return Finish();
    }

private:
    PassOutcome Finish() {
        ++s_.passes;
        out_.next_key = codes_.At();
        return out_;
    }

    // True when the key changes the transport, so that the indicators are redrawn.
    bool FirstCode(std::uint8_t code) {
        current_ = code;
        if (IsPitchKey(code)) s_.pitch_step = PitchStepAfter(s_.pitch_step, code);
        if (code == '[') s_.delay_ms = static_cast<std::uint16_t>(s_.delay_ms - kDelayStepMs);
        if (code == ']') s_.delay_ms = static_cast<std::uint16_t>(s_.delay_ms + kDelayStepMs);
        if (code == kEnter && !s_.playing) {
            s_.recording = !s_.recording;
            if (!s_.recording) out_.recording_ended = true;
            return true;
        }
        if (code == kSpace && !s_.recording) {
            s_.playing = !s_.playing;
            return true;
        }
        if ((code == platform::kCtrlZ || code == platform::kCtrlY) && !s_.playing &&
            !s_.recording) {
            WorkingFileHistory(code == platform::kCtrlZ);
        }
        return false;
    }

    // The working file as it was before the last change, or after the last one taken back.
    void WorkingFileHistory(bool undo) {
        std::vector<WorkingFile>& from = undo ? s_.undo : s_.redo;
        std::vector<WorkingFile>& other = undo ? s_.redo : s_.undo;
        if (from.empty()) {
            out_.working_history_empty = true;
            return;
        }
        other.push_back(disk_.working);
        disk_.working = std::move(from.back());
        from.pop_back();
        s_.working_bound = true;
        TakeWorkingHeader(s_, disk_.working);
        (undo ? out_.working_undone : out_.working_redone) = true;
    }

    void SecondCode(std::uint8_t code) {
        current_ = code;
        const bool idle = !s_.playing && !s_.recording;
        if (code == kF1) {
            if (idle) Edit(1);
        } else if (code >= kAlt1 && code <= kAlt6) {
            if (idle) Edit(code - kAlt1 + 2);
        } else if (code == kF2) {
            if (idle) Save();
        } else if (code == kF3) {
            if (idle) Load();
        } else if (code == kF4) {
            if (idle) codes_.MoveTo(ModelVisit(s_, disk_, codes_.Keys(), codes_.At(), out_));
        }
    }

    void Edit(int n) {
        out_.edited_field = n;
        std::string& field = s_.fields[static_cast<std::size_t>(n - 1)];
        field.clear();
        const std::size_t limit = n == 1 ? kFileNameLimit : kInfoTextLimit;
        while (field.size() < limit) {
            std::uint8_t code = 0;
            if (!codes_.Next(code)) {
                out_.keys_ran_out = true;
                return;
            }
            if (code == kEnter) break;
            if (IsLetterOrDigit(code) || (code == kSpace && n != 1))
                field += static_cast<char>(code);
        }
        current_ = 0;
    }

    void Save() {
        s_.working_bound = true;
        if (!disk_.working) {
            out_.exit_code = 2;  // no working file to save
            return;
        }
        out_.saved.push_back(SongFileName(s_));
        disk_.songs[out_.saved.back()] = *disk_.working;
    }

    void Load() {
        s_.working_bound = true;
        const auto song = disk_.songs.find(SongFileName(s_));
        if (song == disk_.songs.end()) {
            ++out_.loads_missed;
            return;
        }
        out_.loaded.push_back(song->first);
        const LoadedSong loaded = LoadOf(song->second);
        out_.loads_cut += loaded.cut;
        RememberWorkingFile(s_, disk_.working);
        for (std::size_t i = 0; i < kSongTexts; ++i) {
            if (loaded.texts[i]) s_.fields[i + 1] = *loaded.texts[i];
        }
        if (loaded.delay_ms) s_.delay_ms = *loaded.delay_ms;
        disk_.working = loaded.working;
        s_.graph_cursor = static_cast<std::uint16_t>(kGraphFirstX + loaded.tones);
    }

    void Tone(std::uint8_t code) {
        if (!IsLetter(code)) return;
        const bool capital = code <= 'Z';
        const int index = (capital ? code - 'A' : code - 'a');
        const auto entry = static_cast<std::uint16_t>(index * s_.shown_step);
        const auto hz = static_cast<std::uint16_t>(capital ? 2 * entry : entry);
        if (!s_.recording) return;
        if (s_.recorded == kGraphTones) {
            s_.recording = false;  // the graph is full: this tone ends the recording
            out_.recording_ended = true;
            out_.graph_filled = true;
            return;
        }
        *disk_.working += Line(std::to_string(hz));
        ++s_.recorded;
        ++*s_.graph_cursor;
        out_.tone_recorded = true;
    }

    void StartRecording() {
        s_.working_bound = true;
        std::string header;
        for (std::size_t n = 1; n < s_.fields.size(); ++n) {
            header += Line(IsNonBlank(s_.fields[n]) ? s_.fields[n] : "-");
        }
        header += Line(std::to_string(s_.delay_ms));
        RememberWorkingFile(s_, disk_.working);
        disk_.working = header;
        s_.recorded = 0;
        s_.graph_cursor = kGraphFirstX;
        out_.recording_started = true;
    }

    // One tone per step and one key read per step, until a Space or the last tone.
    void Playback() {
        s_.working_bound = true;
        if (!disk_.working) return;  // it waits for a working file
        const std::vector<std::uint16_t> tones = SongTones(*disk_.working);
        const int last_step = std::max<int>(1, static_cast<int>(tones.size()));
        current_ = 0;
        for (int step = 1;; ++step) {
            std::uint8_t code = 0;
            if (codes_.Next(code)) current_ = code;
            out_.played.push_back(step <= static_cast<int>(tones.size()) ? tones[step - 1] : 0);
            out_.playback_steps = step;
            if (current_ == kSpace || step == last_step) break;
        }
        s_.playing = false;
        out_.left_second_code = s_.pending_second.has_value();
    }

    void ShutDown() {
        if (s_.working_bound) disk_.working.reset();
        out_.exit_code = 0;
    }

    ProgramState& s_;
    Disk& disk_;
    Codes codes_;
    std::uint8_t current_ = 0;
    PassOutcome out_;
};

}  // namespace

PassOutcome ModelPass(ProgramState& state, Disk& disk, const std::vector<SoakKey>& keys,
                      std::size_t at) {
    return Pass(state, disk, keys, at).Run();
}

std::string SongFileName(const ProgramState& state) { return state.fields[0] + ".raw"; }

bool IsPitchKey(std::uint8_t code) {
    return (code >= '0' && code <= '9') || code == '+' || code == '-' || code == '*' || code == '/';
}

std::uint16_t PitchStepAfter(std::uint16_t step, std::uint8_t code) {
    if (code >= '0' && code <= '9')
        return static_cast<std::uint16_t>((code - '0') * kPitchPerDigit);
    if (code == '+') return static_cast<std::uint16_t>(step + 1);
    if (code == '-') return static_cast<std::uint16_t>(step - 1);
    if (code == '*') return static_cast<std::uint16_t>(step + kPitchStar);
    return static_cast<std::uint16_t>(step - kPitchStar);
}

void TakeWorkingHeader(ProgramState& state, const WorkingFile& working) {
    std::size_t tones = 0;
    if (working) {
        const LoadedSong header = LoadOf(*working);
        for (std::size_t i = 0; i < kSongTexts; ++i) {
            if (header.texts[i]) state.fields[i + 1] = *header.texts[i];
        }
        if (header.delay_ms) state.delay_ms = *header.delay_ms;
        tones = std::min<std::size_t>(SongTones(*working).size(), kGraphTones);
    }
    state.graph_cursor = static_cast<std::uint16_t>(kGraphFirstX + tones);
}

void RememberWorkingFile(ProgramState& state, const WorkingFile& working) {
    state.undo.push_back(working);
    state.redo.clear();
}

}  // namespace soak
