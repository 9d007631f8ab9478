// Melodies made into steps: the delay an import chooses, the speaker's tone of a pitch, and the
// highest note at each step's start.
#include <gtest/gtest.h>

#include <vector>

#include "export/melody.h"
#include "platform/hardware.h"

namespace exporter {
namespace {

// Notes of `hz` after one another, each `lengths_ms` long, from `start_ms`.
std::vector<MelodyNote> NotesAfterOneAnother(std::initializer_list<double> lengths_ms,
                                             double hz = 440.0, double start_ms = 0.0) {
    std::vector<MelodyNote> notes;
    double at = start_ms;
    for (const double length : lengths_ms) {
        notes.push_back({at / 1000.0, (at + length) / 1000.0, hz});
        at += length;
    }
    return notes;
}

TEST(MelodyTest, TheFittingDelayIsTheLongestStepThatKeepsEveryNote) {
    struct Case {
        const char* what;
        std::vector<MelodyNote> notes;
        std::uint16_t delay_ms;
    };
    const Case cases[] = {
        {"quarters and eighths at 120 bpm",
         NotesAfterOneAnother({500, 250, 250, 500, 250, 250, 1000}), 250},
        {"a dotted eighth and a sixteenth", NotesAfterOneAnother({375, 125, 375, 125, 500}), 125},
        {"one long note", NotesAfterOneAnother({1200}), 1200},
        {"a late start changes nothing",
         NotesAfterOneAnother({500, 250, 250, 500, 250, 250}, 440.0, 3000.0), 250},
        {"notes shorter than 10 ms", NotesAfterOneAnother({4, 4, 4, 4}), 10},
        {"triplets in whole milliseconds", NotesAfterOneAnother({167, 167, 166, 167, 167, 166}),
         167},
        {"a chord and a melody over it",
         [] {
             auto notes = NotesAfterOneAnother({600, 600});
             const auto melody = NotesAfterOneAnother({200, 200, 200, 200, 200, 200}, 880.0);
             notes.insert(notes.end(), melody.begin(), melody.end());
             return notes;
         }(),
         200},
    };
    for (const Case& c : cases) EXPECT_EQ(FittingDelayMs(c.notes), c.delay_ms) << c.what;
    // Played rather than written: every note strays from its beat by up to 8 ms.
    const auto played = NotesAfterOneAnother({255, 245, 258, 242, 500, 252, 248, 504, 496});
    EXPECT_NEAR(FittingDelayMs(played), 250, 5);
}

TEST(MelodyTest, TheSpeakersToneIsTheNearestItCanSound) {
    const auto pitch = [](std::uint16_t hz) {
        return static_cast<double>(platform::kTimerClockHz) / (platform::kTimerClockHz / hz);
    };
    for (const double hz : {19.0, 27.5, 261.6256, 440.0, 1000.0, 4186.009, 12543.85, 30000.0}) {
        const auto tone = SpeakerToneOf(hz);
        ASSERT_TRUE(tone.has_value()) << hz;
        // No other whole Hz sounds nearer.
        for (int other = 19; other <= 65535; other += other < 2000 ? 1 : 7) {
            EXPECT_LE(std::abs(pitch(*tone) - hz), std::abs(pitch(other) - hz) + 1e-9)
                << hz << " Hz: " << *tone << " against " << other;
        }
    }
    EXPECT_EQ(SpeakerToneOf(440.0), 440);
    // The tone of what a tone sounds sounds the same, and names itself: an export of a pitch
    // and its import agree.
    for (int tone = 19; tone <= 65535; tone += tone < 4000 ? 1 : 3) {
        const auto named = SpeakerToneOf(pitch(static_cast<std::uint16_t>(tone)));
        ASSERT_TRUE(named.has_value()) << tone;
        EXPECT_EQ(pitch(*named), pitch(static_cast<std::uint16_t>(tone))) << tone;
        EXPECT_EQ(SpeakerToneOf(pitch(*named)), named) << tone;
    }
    EXPECT_EQ(SpeakerToneOf(8.176), SpeakerToneOf(8.176 * 4)) << "moved up two octaves";
    EXPECT_FALSE(SpeakerToneOf(70000.0).has_value());
    EXPECT_FALSE(SpeakerToneOf(0.0).has_value());
}

TEST(MelodyTest, EachStepSoundsTheHighestNoteAtItsStart) {
    struct Case {
        const char* what;
        std::vector<MelodyNote> notes;
        std::uint16_t delay_ms;
        std::vector<std::uint16_t> tones;
    };
    const std::uint16_t rest = song::kRestHz;
    const Case cases[] = {
        {"notes of two and one steps",
         NotesAfterOneAnother({200, 100}, 440.0),
         100,
         {440, 440, 440}},
        {"a rest between notes", {{0.0, 0.1, 440.0}, {0.2, 0.3, 880.0}}, 100, {440, rest, 880}},
        {"the higher of a chord", {{0.0, 0.2, 440.0}, {0.0, 0.1, 660.0}}, 100, {660, 440}},
        {"the grid starts at the first note",
         {{5.0, 5.1, 500.0}, {5.1, 5.2, 600.0}},
         100,
         {500, 600}},
        {"a note between two step starts is not heard",
         {{0.0, 0.1, 440.0}, {0.12, 0.14, 880.0}, {0.2, 0.3, 440.0}},
         100,
         {440, rest, 440}},
    };
    for (const Case& c : cases) {
        const MelodySteps steps = StepsOf(c.notes, c.delay_ms);
        EXPECT_EQ(steps.tones, c.tones) << c.what;
        EXPECT_EQ(steps.moved_up, 0) << c.what;
        EXPECT_EQ(steps.dropped, 0) << c.what;
    }
    const MelodySteps low = StepsOf({{0.0, 0.1, 10.0}, {0.1, 0.2, 80000.0}}, 100);
    EXPECT_EQ(low.moved_up, 1);
    EXPECT_EQ(low.dropped, 1);
    EXPECT_EQ(low.tones, std::vector<std::uint16_t>{20})
        << "10 Hz an octave up; the other left out";
    // A note of a day in steps of 1 ms: the steps are counted, only the first kept.
    const MelodySteps day = StepsOf({{0.0, 86400.0, 440.0}}, 1, 556);
    EXPECT_EQ(day.all, 86400000u);
    EXPECT_EQ(day.tones, std::vector<std::uint16_t>(556, 440));
}

TEST(MelodyTest, NotesWhoseStartAndEndFallOnOneStepAreCountedAsLeftOut) {
    struct Case {
        const char* what;
        std::vector<MelodyNote> notes;
        std::uint16_t delay_ms;
        int too_short;
        std::vector<std::uint16_t> tones;
    };
    const Case cases[] = {
        {"8 notes of 30 ms in steps of 200 ms: one spans a step's start",
         NotesAfterOneAnother({30, 30, 30, 30, 30, 30, 30, 30}),
         200,
         7,
         {440}},
        {"notes of 4 ms in steps of 10 ms", NotesAfterOneAnother({4, 4, 4, 4}), 10, 2, {440, 440}},
        {"notes of a step or more", NotesAfterOneAnother({100, 200}), 100, 0, {440, 440, 440}},
        {"a note too high is left out as that",
         {{0.0, 0.001, 80000.0}, {0.0, 0.1, 440.0}},
         100,
         0,
         {440}},
        {"every note shorter than the step", NotesAfterOneAnother({1, 1, 1}), 100, 3, {}},
    };
    for (const Case& c : cases) {
        const MelodySteps steps = StepsOf(c.notes, c.delay_ms);
        EXPECT_EQ(steps.too_short, c.too_short) << c.what;
        EXPECT_EQ(steps.tones, c.tones) << c.what;
    }
}

TEST(MelodyTest, TheMainPartIsTheOneWhoseNotesSoundTheMostSteps) {
    const auto part = [](std::vector<MelodyNote> notes, std::size_t number) {
        for (MelodyNote& note : notes) note.part = number;
        return notes;
    };
    const auto joined = [](std::vector<MelodyNote> a, const std::vector<MelodyNote>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* what;
        std::vector<MelodyNote> notes;
        std::size_t main_part;
    };
    const Case cases[] = {
        {"a melody of four steps over a bass of six",
         joined(part(NotesAfterOneAnother({100, 100, 100, 100}, 880.0), 1),
                part(NotesAfterOneAnother({600}, 220.0), 2)),
         1},
        {"a short call over a long bass",
         joined(part(NotesAfterOneAnother({100}, 880.0), 1),
                part(NotesAfterOneAnother({400}, 220.0), 2)),
         2},
        {"as many steps each: the part of the lower number",
         joined(part(NotesAfterOneAnother({100}, 220.0, 100.0), 3),
                part(NotesAfterOneAnother({100}, 880.0), 2)),
         2},
        {"in unison, the part of the note first in order",
         joined(part(NotesAfterOneAnother({100}), 4), part(NotesAfterOneAnother({100}), 1)), 4},
        {"one part, of no number", NotesAfterOneAnother({100, 100}), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(StepsOf(c.notes, 100).main_part, c.main_part) << c.what;
}

}  // namespace
}  // namespace exporter
