#include "export/midi_file.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "core/cp437.h"
#include "export/keys.h"

#include "platform/hardware.h"

namespace exporter {
namespace {

constexpr int kTicksPerQuarter = 1000;
constexpr int kMicrosecondsPerQuarter = 1'000'000;  // so a tick is a millisecond
constexpr std::uint8_t kSquareLead = 80;            // General MIDI's "Lead 1 (square)"
constexpr std::uint8_t kVelocity = 100;
constexpr int kBendCentre = 8192;

class Track {
public:
    // An event `at` a tick, which never goes back.
    void At(std::int64_t tick) {
        WriteQuantity(static_cast<std::uint32_t>(tick - last_tick_));
        last_tick_ = tick;
    }
    void Bytes(std::initializer_list<std::uint8_t> bytes) {
        data_.append(bytes.begin(), bytes.end());
    }
    // A meta event at the last tick: its type, length and data.
    void Meta(std::uint8_t type, std::string_view data) {
        At(last_tick_);
        Bytes({0xFF, type});
        WriteQuantity(static_cast<std::uint32_t>(data.size()));
        data_.append(data);
    }
    void Controller(std::uint8_t number, std::uint8_t value) {
        At(last_tick_);
        Bytes({0xB0, number, value});
    }
    const std::string& Data() const { return data_; }

private:
    void WriteQuantity(std::uint32_t value) {
        std::uint8_t bytes[5];
        int count = 0;
        bytes[count++] = value & 0x7F;
        while ((value >>= 7) != 0)
            bytes[count++] = static_cast<std::uint8_t>(0x80 | (value & 0x7F));
        while (count > 0) data_ += static_cast<char>(bytes[--count]);
    }

    std::string data_;
    std::int64_t last_tick_ = 0;
};

void AppendBigEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void StartTrack(Track& track) {
    track.At(0);
    track.Bytes({0xFF, 0x51, 0x03});  // tempo
    track.Bytes({(kMicrosecondsPerQuarter >> 16) & 0xFF, (kMicrosecondsPerQuarter >> 8) & 0xFF,
                 kMicrosecondsPerQuarter & 0xFF});
    track.At(0);
    track.Bytes({0xC0, kSquareLead});
    // RPN 0, the bend range: this many semitones and no cents, then no RPN selected.
    track.Controller(101, 0);
    track.Controller(100, 0);
    track.Controller(6, kBendRangeSemitones);
    track.Controller(38, 0);
    track.Controller(101, 127);
    track.Controller(100, 127);
}

// The song's texts as meta events at its start: the title as the track's name, the rights as
// its copyright notice, the others as texts; UTF-8, a blank one ("-") left out.
void WriteTexts(Track& track, const song::Song& song) {
    struct Meta {
        std::uint8_t type;
        std::string_view label;
    };
    constexpr std::array<Meta, song::kInfoTexts> kMetas{{{0x01, "Artist: "},
                                                         {0x03, ""},
                                                         {0x01, "Year: "},
                                                         {0x02, ""},
                                                         {0x01, "Type: "},
                                                         {0x01, "Notes: "}}};
    for (std::size_t i = 0; i < kMetas.size(); ++i) {
        const std::string_view text = song.info[i].view();
        if (text.find_first_not_of(" -") == std::string_view::npos) continue;
        const std::string data = std::string(kMetas[i].label) + Cp437ToUtf8(text);
        track.Meta(kMetas[i].type, data);
    }
}

}  // namespace

std::optional<MidiNote> MidiNoteOf(std::uint16_t hz) {
    const double pitch = KeyOf(SpeakerPitchOf(hz));
    const int note = static_cast<int>(std::lround(pitch));
    if (note < kLowestMidiNote || note > kHighestMidiNote) return std::nullopt;
    const double bend = (pitch - note) / kBendRangeSemitones * kBendCentre;
    return MidiNote{note, kBendCentre + static_cast<int>(std::lround(bend))};
}

std::string MidiFileOf(const song::Song& song, int& rests) {
    const song::SongSteps steps = song::PlaybackSteps(song);
    rests = 0;
    Track track;
    StartTrack(track);
    WriteTexts(track, song);
    int sounding = -1;  // the note that sounds, or none
    const auto end_note = [&](std::int64_t tick) {
        if (sounding < 0) return;
        track.At(tick);
        track.Bytes({0x80, static_cast<std::uint8_t>(sounding), 0});
        sounding = -1;
    };
    std::uint16_t run_hz = 0;  // the tone of the run the steps are in
    for (std::size_t i = 0; i < steps.tones.size(); ++i) {
        const std::uint16_t hz = steps.tones[i];
        if (hz <= platform::kSpeakerSilentMaxHz) continue;  // the note before goes on
        // A run of one tone sounds as one tone, and is one note.
        if (hz == run_hz) continue;
        run_hz = hz;
        const std::int64_t tick = static_cast<std::int64_t>(i) * steps.delay_ms;
        end_note(tick);
        const auto note = MidiNoteOf(hz);
        if (!note) {
            if (!song::IsRest(hz)) ++rests;  // a rest above hearing is one on purpose
            continue;
        }
        track.At(tick);
        track.Bytes({0xE0, static_cast<std::uint8_t>(note->bend & 0x7F),
                     static_cast<std::uint8_t>(note->bend >> 7)});
        track.At(tick);
        track.Bytes({0x90, static_cast<std::uint8_t>(note->note), kVelocity});
        sounding = note->note;
    }
    end_note(static_cast<std::int64_t>(steps.tones.size()) * steps.delay_ms);
    track.At(static_cast<std::int64_t>(steps.tones.size()) * steps.delay_ms);
    track.Bytes({0xFF, 0x2F, 0x00});

    std::string file = "MThd";
    AppendBigEndian(file, 6, 4);
    AppendBigEndian(file, 0, 2);  // one track
    AppendBigEndian(file, 1, 2);
    AppendBigEndian(file, kTicksPerQuarter, 2);
    file += "MTrk";
    AppendBigEndian(file, static_cast<std::uint32_t>(track.Data().size()), 4);
    return file + track.Data();
}

}  // namespace exporter
