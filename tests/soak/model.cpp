#include "soak/model.h"

#include <algorithm>

namespace soak {
namespace {

constexpr std::uint16_t kPitchPerDigit = 100;
constexpr std::uint16_t kPitchStar = 500;
constexpr std::uint16_t kDelayStepMs = 10;
constexpr std::size_t kFileNameLimit = 8;
constexpr std::size_t kInfoTextLimit = 15;

bool IsLetter(std::uint8_t code) {
    return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
}
bool IsLetterOrDigit(std::uint8_t code) { return IsLetter(code) || (code >= '0' && code <= '9'); }
bool IsNonBlank(const std::string& text) {
    return text.find_first_not_of(' ') != std::string::npos;
}
std::string Line(const std::string& text) { return text + "\r\n"; }

// Decimal numbers after leading blanks, the low 16 bits; what else a number line may hold
// does not occur in the soak's songs, which only the program and the runner write.
std::uint16_t NumberOf(const std::string& text) {
    std::size_t at = text.find_first_not_of(' ');
    if (at == std::string::npos) return 0;
    std::uint64_t value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') return 0;
        value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
        if (value > 2147483647) return 0;
    }
    return static_cast<std::uint16_t>(value);
}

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
        std::uint16_t& step = s_.pitch_step;
        if (code >= '0' && code <= '9')
            step = static_cast<std::uint16_t>((code - '0') * kPitchPerDigit);
        if (code == '+') step = static_cast<std::uint16_t>(step + 1);
        if (code == '-') step = static_cast<std::uint16_t>(step - 1);
        if (code == '*') step = static_cast<std::uint16_t>(step + kPitchStar);
        if (code == '/') step = static_cast<std::uint16_t>(step - kPitchStar);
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
        return false;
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
        out_.saved = SongFileName(s_);
        disk_.songs[out_.saved] = *disk_.working;
    }

    void Load() {
        s_.working_bound = true;
        const auto song = disk_.songs.find(SongFileName(s_));
        if (song == disk_.songs.end()) {
            out_.load_found_nothing = true;
            return;
        }
        out_.loaded = song->first;
        std::vector<std::string> lines = SongLines(song->second);
        out_.load_cut = lines.size() > kHeaderLines + kGraphTones;
        lines.resize(std::min(lines.size(), kHeaderLines + kGraphTones));
        std::string working;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            working += Line(lines[i]);
            if (i < kHeaderLines - 1) s_.fields[i + 1] = lines[i];
            if (i == kHeaderLines - 1) s_.delay_ms = NumberOf(lines[i]);
        }
        disk_.working = working;
        const std::size_t tones = lines.size() > kHeaderLines ? lines.size() - kHeaderLines : 0;
        s_.graph_cursor = static_cast<std::uint16_t>(kGraphFirstX + tones);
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

std::vector<std::string> SongLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\r', at);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(at, std::min(end - at, kLineLimit)));
        at = end + 1;
        if (at < bytes.size() && bytes[at] == '\n') ++at;
    }
    return lines;
}

std::vector<std::uint16_t> SongTones(const std::string& bytes) {
    const std::vector<std::string> lines = SongLines(bytes);
    std::vector<std::uint16_t> tones;
    for (std::size_t i = kHeaderLines; i < lines.size(); ++i) tones.push_back(NumberOf(lines[i]));
    return tones;
}

std::string SongFileName(const ProgramState& state) { return state.fields[0] + ".raw"; }

}  // namespace soak
