// What the ABC tests share: a tune of a few lines, and the notes a melody should sound.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "export/broken_input.h"
#include "export/melody.h"

namespace exporter::abc_test {

// A unit of a quarter note at 60 quarters a minute: each unit a second.
inline std::string Tune(std::string_view fields, std::string_view music) {
    return "X:1\nT:t\nL:1/4\nQ:1/4=60\n" + std::string(fields) + "\n" + std::string(music) + "\n";
}

struct Heard {
    double start_s;
    double end_s;
    double key;  // MIDI's numbering, A4 = 69
};

inline double KeyOfHz(double hz) { return 69 + 12 * std::log2(hz / 440); }

inline void ExpectHeard(const Result<Melody>& melody, const std::vector<Heard>& heard,
                        const std::string& what) {
    ASSERT_TRUE(melody) << what << ": " << WhereAndWhy(melody.failure());
    ASSERT_EQ(melody->notes.size(), heard.size()) << what;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        const MelodyNote& note = melody->notes[i];
        EXPECT_NEAR(note.start_s, heard[i].start_s, 1e-9) << what << ", note " << i + 1;
        EXPECT_NEAR(note.end_s, heard[i].end_s, 1e-9) << what << ", note " << i + 1;
        EXPECT_NEAR(KeyOfHz(note.hz), heard[i].key, 1e-6) << what << ", note " << i + 1;
    }
}

// The keys of a melody's notes, in order.
inline std::vector<double> KeysOf(const Melody& melody) {
    std::vector<double> keys;
    for (const MelodyNote& note : melody.notes)
        keys.push_back(std::round(KeyOfHz(note.hz) * 100) / 100);
    return keys;
}

}  // namespace exporter::abc_test
