// The MIDI export read back by a small reader of Standard MIDI Files: its notes, bends and
// times, its tempo, program and bend range.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/export_command.h"
#include "support/scenario.h"
#include "support/song_files.h"

namespace test {
namespace {

using namespace platform;  // the services, colours and key codes

struct MidiEvent {
    std::int64_t tick;
    std::vector<std::uint8_t> bytes;  // status and data, or FF, type and data of a meta event
};

struct MidiFile {
    int format = -1;
    int tracks = 0;
    int ticks_per_quarter = 0;
    std::vector<MidiEvent> events;  // of the first track
};

std::uint32_t BigEndian(const std::string& data, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | static_cast<std::uint8_t>(data.at(at + i));
    return value;
}

MidiFile ReadMidi(const std::string& data) {
    MidiFile file;
    EXPECT_EQ(data.substr(0, 4), "MThd");
    file.format = static_cast<int>(BigEndian(data, 8, 2));
    file.tracks = static_cast<int>(BigEndian(data, 10, 2));
    file.ticks_per_quarter = static_cast<int>(BigEndian(data, 12, 2));
    EXPECT_EQ(data.substr(14, 4), "MTrk");
    const std::size_t end = 22 + BigEndian(data, 18, 4);
    EXPECT_EQ(end, data.size());
    std::size_t at = 22;
    std::int64_t tick = 0;
    const auto quantity = [&] {
        std::uint32_t value = 0;
        std::uint8_t byte;
        do {
            byte = static_cast<std::uint8_t>(data.at(at++));
            value = value << 7 | (byte & 0x7F);
        } while (byte & 0x80);
        return value;
    };
    while (at < end) {
        tick += quantity();
        MidiEvent event{tick, {}};
        const auto status = static_cast<std::uint8_t>(data.at(at++));
        event.bytes.push_back(status);
        std::size_t length = 0;
        if (status == 0xFF) {
            event.bytes.push_back(static_cast<std::uint8_t>(data.at(at++)));
            length = quantity();
        } else {
            length = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
        }
        for (std::size_t i = 0; i < length; ++i) {
            event.bytes.push_back(static_cast<std::uint8_t>(data.at(at++)));
        }
        file.events.push_back(event);
    }
    return file;
}

// A note as heard: start and end tick, key, and the pitch bend in force, in semitones.
struct Note {
    std::int64_t on, off;
    int key;
    double bend;
};

std::vector<Note> NotesOf(const MidiFile& file, double bend_range) {
    std::vector<Note> notes;
    double bend = 0.0;
    for (const MidiEvent& e : file.events) {
        const int kind = e.bytes[0] & 0xF0;
        if (kind == 0xE0) bend = ((e.bytes[2] << 7 | e.bytes[1]) - 8192) / 8192.0 * bend_range;
        if (kind == 0x90 && e.bytes[2] > 0) notes.push_back({e.tick, -1, e.bytes[1], bend});
        if (kind == 0x80 || (kind == 0x90 && e.bytes[2] == 0)) {
            if (notes.empty()) {
                ADD_FAILURE() << "a note ends that never began";
                continue;
            }
            EXPECT_EQ(notes.back().key, e.bytes[1]);
            EXPECT_EQ(notes.back().off, -1) << "one note at a time";
            notes.back().off = e.tick;
        }
    }
    return notes;
}

// The key and bend that sound `hz` as the speaker does: 1193181 / (1193181 div hz).
double SpeakerSemitones(int hz) {
    const double sounded = 1193181.0 / (1193181 / hz);
    return 69.0 + 12.0 * std::log2(sounded / 440.0);
}

using MidiExportTest = ScenarioTest;

TEST_F(MidiExportTest, NotesBendsAndTimesAreTheSteps) {
    WriteFile("song.raw", SongOfTones({0, 10, 440, 200, 18, 0, 1000, 1000, 65535, 19}, 150));
    ASSERT_EQ(exporter::RunExport(Options("song.raw", "out.mid")), 0);
    const MidiFile file = ReadMidi(ReadFile("out.mid"));
    EXPECT_EQ(file.format, 0);
    EXPECT_EQ(file.tracks, 1);

    // A tick is a millisecond: 1000 ticks a quarter at 1,000,000 microseconds a quarter.
    ASSERT_GE(file.events.size(), 8u);
    EXPECT_EQ(file.ticks_per_quarter, 1000);
    EXPECT_EQ(file.events[0].bytes, (std::vector<std::uint8_t>{0xFF, 0x51, 0x0F, 0x42, 0x40}));
    EXPECT_EQ(file.events[1].bytes, (std::vector<std::uint8_t>{0xC0, 80})) << "square lead";
    // The bend range, set with RPN 0: one semitone.
    const std::vector<std::vector<std::uint8_t>> rpn = {{0xB0, 101, 0},   {0xB0, 100, 0},
                                                        {0xB0, 6, 1},     {0xB0, 38, 0},
                                                        {0xB0, 101, 127}, {0xB0, 100, 127}};
    for (std::size_t i = 0; i < rpn.size(); ++i) EXPECT_EQ(file.events[2 + i].bytes, rpn[i]);

    struct Expected {
        std::int64_t on, off;
        int hz;
    };
    // Two silent steps are a rest; 18 Hz and 0 prolong 200 Hz; a run of 1000 Hz is one note, as
    // it sounds; 65535 Hz is above the notes, a rest that ends the note before it.
    const Expected expected[] = {
        {300, 450, 440}, {450, 900, 200}, {900, 1200, 1000}, {1350, 1500, 19}};
    const std::vector<Note> notes = NotesOf(file, 1.0);
    ASSERT_EQ(notes.size(), std::size(expected));
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].on, expected[i].on) << i;
        EXPECT_EQ(notes[i].off, expected[i].off) << i;
        EXPECT_NEAR(notes[i].key + notes[i].bend, SpeakerSemitones(expected[i].hz), 0.0005) << i;
        EXPECT_LE(std::abs(notes[i].bend), 0.5) << i << ": the nearest key";
    }
    EXPECT_EQ(file.events.back().bytes, (std::vector<std::uint8_t>{0xFF, 0x2F})) << "the end";
    EXPECT_EQ(file.events.back().tick, 1500);
}

TEST_F(MidiExportTest, TheEdgesOfTheNotes) {
    // Key 127 and a half is 12911 Hz: the speaker sounds 12830 Hz for 12700, and 12969 Hz for
    // 12900, which is nearer key 128.
    struct Case {
        int hz;
        bool sounds;
    };
    for (const Case c : {Case{19, true}, Case{12543, true}, Case{12700, true}, Case{12900, false},
                         Case{65535, false}}) {
        Fresh();
        WriteFile("song.raw", SongOfTones({c.hz}));
        ASSERT_EQ(exporter::RunExport(Options("song.raw", "out.mid")), 0);
        EXPECT_EQ(NotesOf(ReadMidi(ReadFile("out.mid")), 1.0).size(), c.sounds ? 1u : 0u) << c.hz;
    }
}

}  // namespace
}  // namespace test
