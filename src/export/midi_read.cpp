#include "export/midi_read.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "export/broken_input.h"
#include "export/collection.h"
#include "export/keys.h"

namespace exporter {
namespace {

constexpr std::size_t kChunkHeaderBytes = 8;  // four letters of type, four bytes of length
// Where the header's fields lie.
constexpr std::size_t kHeaderLengthAt = 4, kFormatAt = 8, kTrackCountAt = 10, kDivisionAt = 12;
constexpr std::uint32_t kShortestHeaderBytes = 6;
constexpr int kMostQuantityBytes = 4;
constexpr double kDefaultMicrosecondsPerQuarter = 500'000;
constexpr double kMicrosecondsPerSecond = 1'000'000;
constexpr int kChannels = 16, kKeys = 128, kDrumChannel = 9;
constexpr int kBendCentre = 8192;
constexpr int kDefaultBendRangeSemitones = 2;
constexpr int kNoParameter = 127;

constexpr std::uint8_t kNoteOff = 0x80, kNoteOn = 0x90, kControl = 0xB0, kProgram = 0xC0,
                       kChannelPressure = 0xD0, kPitchBend = 0xE0;
constexpr std::uint8_t kSysex = 0xF0, kSysexEscape = 0xF7, kMeta = 0xFF;
constexpr std::uint8_t kCopyright = 0x02, kTrackName = 0x03, kEndOfTrack = 0x2F, kTempo = 0x51;
constexpr std::uint8_t kDataEntry = 6, kDataEntryFine = 38, kNrpnFine = 98, kNrpnCoarse = 99,
                       kRpnFine = 100, kRpnCoarse = 101, kAllSoundOff = 120,
                       kResetControllers = 121, kAllNotesOff = 123;

std::uint32_t BigEndian(std::string_view bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

struct Chunk {
    std::size_t begin = 0;  // its data, past the type and length
    std::size_t end = 0;
};

// Seconds = ticks × numerator / denominator, kept apart so that whole numbers stay exact.
struct Rate {
    double numerator = 0.0;
    double denominator = 1.0;
};

struct Layout {
    int ticks_per_quarter = 0;  // or none, and
    Rate smpte_rate;            // the time of a tick in SMPTE frames
    std::vector<Chunk> tracks;
};

// The next chunk from `at`, which must lie whole within the file.
Result<Chunk> NextChunk(std::string_view bytes, std::size_t at) {
    if (bytes.size() - at < kChunkHeaderBytes) {
        return BrokenAtByte(bytes.size(), "the file ends within a chunk's header");
    }
    const std::uint32_t length = BigEndian(bytes, at + 4, 4);
    Chunk chunk;
    chunk.begin = at + kChunkHeaderBytes;
    if (bytes.size() - chunk.begin < length) {
        return BrokenAtByte(bytes.size(), "the chunk at byte " + std::to_string(at) + " claims " +
                                              std::to_string(length) +
                                              " bytes; the file ends before them");
    }
    chunk.end = chunk.begin + length;
    return chunk;
}

Status ReadDivision(std::string_view bytes, Layout& layout) {
    const std::uint32_t division = BigEndian(bytes, kDivisionAt, 2);
    if ((division & 0x8000) == 0) {
        layout.ticks_per_quarter = static_cast<int>(division);
        if (division == 0) return BrokenAtByte(kDivisionAt, "no ticks per quarter note");
        return Done{};
    }
    const int frames = 256 - static_cast<int>(division >> 8);  // stored negative
    const int ticks_per_frame = static_cast<int>(division & 0xFF);
    if (frames != 24 && frames != 25 && frames != 29 && frames != 30) {
        return BrokenAtByte(kDivisionAt, std::to_string(frames) + " frames a second");
    }
    if (ticks_per_frame == 0) return BrokenAtByte(kDivisionAt + 1, "no ticks per frame");
    // 29 stands for 30 drop frame: 30000 frames in 1001 seconds.
    layout.smpte_rate = frames == 29 ? Rate{1001.0, 30000.0 * ticks_per_frame}
                                     : Rate{1.0, static_cast<double>(frames * ticks_per_frame)};
    return Done{};
}

Result<Layout> ReadLayout(std::string_view bytes) {
    if (bytes.substr(0, 4) != "MThd") {
        return BrokenAtByte(0, "not a MIDI file: it does not begin with MThd");
    }
    const Result<Chunk> header = NextChunk(bytes, 0);
    if (!header) return header.failure();
    if (header->end - header->begin < kShortestHeaderBytes) {
        return BrokenAtByte(kHeaderLengthAt, "a header shorter than 6 bytes");
    }
    const std::uint32_t format = BigEndian(bytes, kFormatAt, 2);
    if (format == 2) {
        return BrokenAtByte(kFormatAt, "format 2 (independent sequences) cannot be one melody");
    }
    if (format > 2)
        return BrokenAtByte(kFormatAt, "format " + std::to_string(format) + " is unknown");
    Layout layout;
    if (Status division = ReadDivision(bytes, layout); !division) return division.failure();
    const std::uint32_t track_count = BigEndian(bytes, kTrackCountAt, 2);
    for (std::size_t at = header->end; layout.tracks.size() < track_count;) {
        const Result<Chunk> chunk = NextChunk(bytes, at);
        if (!chunk) return chunk.failure();
        if (bytes.substr(at, 4) == "MTrk") layout.tracks.push_back(*chunk);
        at = chunk->end;
    }
    return layout;
}

struct Event {
    std::size_t at = 0;  // its first byte after the delta time
    std::int64_t tick = 0;
    std::uint8_t status = 0;  // a channel message's (running status filled in), F0, F7 or FF
    std::uint8_t type = 0;    // of a meta event
    std::uint8_t data1 = 0, data2 = 0;
    std::string_view data;  // of a meta or system exclusive event
};

enum class Read { kEvent, kEnd };

// The events of one track chunk, one after another.
class TrackReader {
public:
    TrackReader(std::string_view bytes, Chunk chunk)
        : bytes_(bytes), at_(chunk.begin), end_(chunk.end) {}

    Result<Read> Next(Event& event) {
        if (ended_ || at_ == end_) return Read::kEnd;
        const Result<std::uint32_t> delta = Quantity();
        if (!delta) return delta.failure();
        tick_ += *delta;
        event = Event{};
        event.at = at_;
        event.tick = tick_;
        if (Status read = ReadEvent(event); !read) return read.failure();
        return Read::kEvent;
    }
    // The tick of the last event read.
    std::int64_t Tick() const { return tick_; }

private:
    Status ReadEvent(Event& event) {
        if (at_ == end_) return BrokenAtByte(end_, "the track ends within an event");
        const auto first = static_cast<std::uint8_t>(bytes_[at_]);
        if (first < 0x80) {
            if (running_ == 0) return BrokenAtByte(at_, "a data byte with no status before it");
            event.status = running_;
        } else {
            event.status = first;
            ++at_;
        }
        if (event.status < kSysex) {
            running_ = event.status;
            const int kind = event.status & 0xF0;
            if (Status data = DataByte(event.data1); !data) return data;
            if (kind == kProgram || kind == kChannelPressure) return Done{};
            return DataByte(event.data2);
        }
        running_ = 0;
        if (event.status == kMeta) {
            if (Status type = DataByte(event.type); !type) return type;
            ended_ = event.type == kEndOfTrack;
        } else if (event.status != kSysex && event.status != kSysexEscape) {
            return BrokenAtByte(event.at, "a status byte that does not belong in a file");
        }
        const Result<std::uint32_t> length = Quantity();
        if (!length) return length.failure();
        if (end_ - at_ < *length) {
            return BrokenAtByte(
                end_, "an event of " + std::to_string(*length) + " bytes runs past its track");
        }
        event.data = bytes_.substr(at_, *length);
        at_ += *length;
        return Done{};
    }

    Status DataByte(std::uint8_t& value) {
        if (at_ == end_) return BrokenAtByte(end_, "the track ends within an event");
        value = static_cast<std::uint8_t>(bytes_[at_]);
        if (value >= 0x80) return BrokenAtByte(at_, "a status byte where a data byte belongs");
        ++at_;
        return Done{};
    }

    // A variable-length quantity: seven bits a byte, the high bit set on all but the last.
    Result<std::uint32_t> Quantity() {
        std::uint32_t value = 0;
        for (int i = 0; i < kMostQuantityBytes; ++i) {
            if (at_ == end_) return BrokenAtByte(end_, "the track ends within an event");
            const auto byte = static_cast<std::uint8_t>(bytes_[at_++]);
            value = value << 7 | (byte & 0x7F);
            if ((byte & 0x80) == 0) return value;
        }
        return BrokenAtByte(at_ - 1, "a number longer than four bytes");
    }

    std::string_view bytes_;
    std::size_t at_;
    std::size_t end_;
    std::int64_t tick_ = 0;
    std::uint8_t running_ = 0;
    bool ended_ = false;
};

struct TempoChange {
    std::int64_t tick;
    std::uint32_t microseconds_per_quarter;
};

// The seconds of a tick, from the tempo changes of every track.
class TempoMap {
public:
    TempoMap(const Layout& layout, std::vector<TempoChange> changes) {
        if (layout.ticks_per_quarter == 0) {
            segments_.push_back({0, 0.0, layout.smpte_rate});
            return;
        }
        const double per_second = kMicrosecondsPerSecond * layout.ticks_per_quarter;
        std::stable_sort(changes.begin(), changes.end(),
                         [](const auto& a, const auto& b) { return a.tick < b.tick; });
        segments_.push_back({0, 0.0, Rate{kDefaultMicrosecondsPerQuarter, per_second}});
        for (const TempoChange& change : changes) {
            const Rate rate{static_cast<double>(change.microseconds_per_quarter), per_second};
            if (change.tick == segments_.back().tick) {
                segments_.back().rate = rate;  // the last of one tick holds
            } else {
                segments_.push_back({change.tick, SecondsAt(change.tick), rate});
            }
        }
    }

    double SecondsAt(std::int64_t tick) const {
        const auto after = std::upper_bound(
            segments_.begin(), segments_.end(), tick,
            [](std::int64_t t, const Segment& segment) { return t < segment.tick; });
        const Segment& segment = *(after - 1);
        return segment.start_s + static_cast<double>(tick - segment.tick) * segment.rate.numerator /
                                     segment.rate.denominator;
    }

private:
    struct Segment {
        std::int64_t tick;
        double start_s;
        Rate rate;
    };
    std::vector<Segment> segments_;
};

// The notes of one track as its events arrive.
class NoteMaker {
public:
    NoteMaker(const TempoMap& tempo, std::size_t track, std::optional<int> only_channel,
              std::vector<MelodyNote>& notes)
        : tempo_(tempo), track_(track), only_channel_(only_channel), notes_(notes) {}

    void Take(const Event& event) {
        const int kind = event.status & 0xF0;
        const int channel_number = event.status & 0x0F;
        if (event.status >= kSysex) return;
        if (only_channel_ ? channel_number + 1 != *only_channel_ : channel_number == kDrumChannel) {
            return;
        }
        Channel& channel = channels_[channel_number];
        const std::int64_t tick = event.tick;
        if (kind == kNoteOff || (kind == kNoteOn && event.data2 == 0)) {
            End(channel, event.data1, tick);
        } else if (kind == kNoteOn) {
            End(channel, event.data1, tick);
            channel.since[event.data1] = tick;
            ++channel.sounding;
        } else if (kind == kPitchBend) {
            Pitch pitch = channel.pitch;
            pitch.bend = event.data1 | event.data2 << 7;
            ChangePitch(channel, pitch, tick);
        } else if (kind == kControl) {
            Control(channel, event.data1, event.data2, tick);
        }
    }

    // The end of the track ends every note still on.
    void EndAll(std::int64_t tick) {
        for (Channel& channel : channels_) EndChannel(channel, tick);
    }

private:
    struct Pitch {
        int bend = kBendCentre;
        int range_semitones = kDefaultBendRangeSemitones;
        int range_cents = 0;
        friend bool operator==(const Pitch&, const Pitch&) = default;
    };
    struct Channel {
        Pitch pitch;
        int parameter_coarse = kNoParameter;  // the registered parameter selected
        int parameter_fine = kNoParameter;
        std::array<std::optional<std::int64_t>, kKeys> since;  // each sounding key's stretch
        int sounding = 0;
    };

    void Control(Channel& channel, int number, int value, std::int64_t tick) {
        const bool bend_range = channel.parameter_coarse == 0 && channel.parameter_fine == 0;
        Pitch pitch = channel.pitch;
        if (number == kRpnCoarse) {
            channel.parameter_coarse = value;
        } else if (number == kRpnFine) {
            channel.parameter_fine = value;
        } else if (number == kNrpnCoarse || number == kNrpnFine) {
            // Data entry now goes to a parameter of the instrument's own.
            channel.parameter_coarse = channel.parameter_fine = kNoParameter;
        } else if (number == kDataEntry && bend_range) {
            pitch.range_semitones = value;
        } else if (number == kDataEntryFine && bend_range) {
            pitch.range_cents = value;
        } else if (number == kResetControllers) {
            pitch.bend = kBendCentre;
            channel.parameter_coarse = channel.parameter_fine = kNoParameter;
        } else if (number == kAllSoundOff || number == kAllNotesOff) {
            EndChannel(channel, tick);
        }
        ChangePitch(channel, pitch, tick);
    }

    // A new pitch ends the stretch of every sounding note and starts the next.
    void ChangePitch(Channel& channel, const Pitch& pitch, std::int64_t tick) {
        if (pitch == channel.pitch) return;
        for (int key = 0; key < kKeys && channel.sounding > 0; ++key) {
            if (!channel.since[key]) continue;
            Emit(channel, key, tick);
            channel.since[key] = tick;
        }
        channel.pitch = pitch;
    }

    void End(Channel& channel, int key, std::int64_t tick) {
        if (!channel.since[key]) return;
        Emit(channel, key, tick);
        channel.since[key].reset();
        --channel.sounding;
    }

    void EndChannel(Channel& channel, std::int64_t tick) {
        for (int key = 0; key < kKeys && channel.sounding > 0; ++key) End(channel, key, tick);
    }

    void Emit(const Channel& channel, int key, std::int64_t tick) {
        const double start_s = tempo_.SecondsAt(*channel.since[key]);
        const double end_s = tempo_.SecondsAt(tick);
        if (!(end_s > start_s)) return;
        const Pitch& pitch = channel.pitch;
        const double range = pitch.range_semitones + pitch.range_cents / 100.0;
        const double bend = static_cast<double>(pitch.bend - kBendCentre) / kBendCentre * range;
        notes_.push_back({start_s, end_s, KeyHz(key + bend), track_});
    }

    const TempoMap& tempo_;
    std::size_t track_;
    std::optional<int> only_channel_;
    std::vector<MelodyNote>& notes_;
    std::array<Channel, kChannels> channels_;
};

std::string Trimmed(std::string_view text) {
    const auto last = text.find_last_not_of(std::string_view("\0 \t\r\n\f\v", 7));
    return std::string(text.substr(0, last == std::string_view::npos ? 0 : last + 1));
}

// Checks every track whole, and takes the tempo changes and the texts: each track's first
// name, and the first copyright notice anywhere.
Status Survey(std::string_view bytes, const Layout& layout, std::vector<TempoChange>& tempo,
              Melody& melody) {
    bool rights = false;
    melody.part_names.assign(layout.tracks.size(), "");
    for (std::size_t track = 0; track < layout.tracks.size(); ++track) {
        bool named = false;
        TrackReader reader(bytes, layout.tracks[track]);
        Event event;
        for (;;) {
            const Result<Read> read = reader.Next(event);
            if (!read) return read.failure();
            if (*read == Read::kEnd) break;
            if (event.status != kMeta) continue;
            if (event.type == kTempo) {
                if (event.data.size() < 3) {
                    return BrokenAtByte(event.at, "a tempo shorter than 3 bytes");
                }
                const std::uint32_t microseconds = BigEndian(event.data, 0, 3);
                if (microseconds == 0) return BrokenAtByte(event.at, "a tempo of 0 us a quarter");
                tempo.push_back({event.tick, microseconds});
            } else if (event.type == kTrackName && !named) {
                melody.part_names[track] = Trimmed(event.data);
                named = true;
            } else if (event.type == kCopyright && !rights) {
                melody.rights = Trimmed(event.data);
                rights = true;
            }
        }
    }
    return Done{};
}

// The track's notes; a track that breaks was refused by the survey already.
Status TakeNotes(std::string_view bytes, const Layout& layout, std::size_t track,
                 const TempoMap& tempo, std::optional<int> channel, Melody& melody) {
    TrackReader reader(bytes, layout.tracks[track]);
    NoteMaker maker(tempo, track, channel, melody.notes);
    Event event;  // at the end of the track, still its last
    for (bool more = true; more;) {
        const Result<Read> read = reader.Next(event);
        more = read && *read == Read::kEvent;
        if (more) {
            maker.Take(event);
        } else {
            maker.EndAll(reader.Tick());
        }
        if (melody.notes.size() > kMostMidiNotes) {
            return BrokenAtByte(event.at, "more than " + std::to_string(kMostMidiNotes) + " notes");
        }
    }
    return Done{};
}

}  // namespace

Result<Melody> ReadMidi(std::string_view bytes, const MidiReadOptions& options) {
    const Result<Layout> layout = ReadLayout(bytes);
    if (!layout) return layout.failure();
    const auto track_count = static_cast<int>(layout->tracks.size());
    const int chosen = options.track.value_or(1);
    if (chosen < 1 || chosen > track_count) {
        if (!options.track) return Melody{};  // a file of no tracks
        return BrokenAtByte(kTrackCountAt, "no track " + std::to_string(chosen) + " in " +
                                               std::to_string(track_count));
    }
    const auto first = static_cast<std::size_t>(chosen - 1);
    const std::size_t last = options.track ? first + 1 : layout->tracks.size();
    Melody melody;
    std::vector<TempoChange> changes;
    if (Status surveyed = Survey(bytes, *layout, changes, melody); !surveyed) {
        return surveyed.failure();
    }
    // Where it is empty, the importer names the song after the track that sounds most of it.
    melody.title = melody.part_names[first];
    const TempoMap tempo(*layout, std::move(changes));
    for (std::size_t track = first; track < last; ++track) {
        if (Status taken = TakeNotes(bytes, *layout, track, tempo, options.channel, melody);
            !taken) {
            return taken.failure();
        }
    }
    std::stable_sort(melody.notes.begin(), melody.notes.end(),
                     [](const auto& a, const auto& b) { return a.start_s < b.start_s; });
    return melody;
}

Result<std::vector<std::string>> ListMidi(std::string_view bytes) {
    const Result<Melody> all = ReadMidi(bytes, {});
    if (!all) return all.failure();
    std::vector<std::string> lines;
    for (std::size_t track = 1; track <= all->part_names.size(); ++track) {
        const Result<Melody> one = ReadMidi(bytes, {static_cast<int>(track), std::nullopt});
        if (!one) return one.failure();
        if (const auto notes = NotesAndRange(one->notes)) {
            const std::string& name = all->part_names[track - 1];
            lines.push_back("track " + std::to_string(track) + (name.empty() ? "" : " " + name) +
                            ": " + *notes);
        }
    }
    for (int channel = 1; channel <= 16; ++channel) {
        const Result<Melody> one = ReadMidi(bytes, {std::nullopt, channel});
        if (!one) return one.failure();
        if (const auto notes = NotesAndRange(one->notes)) {
            lines.push_back("channel " + std::to_string(channel) +
                            (channel == kDrumChannel + 1 ? " (drums)" : "") + ": " + *notes);
        }
    }
    return lines;
}

}  // namespace exporter
