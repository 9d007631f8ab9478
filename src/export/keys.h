// Equal-tempered keys, numbered as MIDI numbers them (A4 = 69 = 440 Hz), the pitch the
// speaker sounds for a tone, and a song's steps as the runs of one sound they make: what every
// format of notes (MIDI, ringtones, PLAY strings, beep and GRUB tunes) is written from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "song/pitch.h"
#include "song/song.h"

namespace exporter {

// The keys and the speaker's pitch, as the song's edits have them.
using song::KeyHz;
using song::KeyOf;
using song::SpeakerPitchOf;

// A run of one sound: a tone, or none for a rest. A tone sounds on over the steps of 18 Hz or
// less after it and over the same tone again (the speaker does not start it anew); a rest is
// the silence before the first tone, or a tone above hearing.
struct Run {
    std::optional<std::uint16_t> tone;
    int steps = 0;
};
std::vector<Run> RunsOf(const song::Song& song);

// The runs as notes of keys: a key, or kRestKey, and its steps; runs of one key are one note.
// Each tone is the key nearest its speaker pitch, moved by octaves into lowest_key to
// highest_key.
inline constexpr int kRestKey = -1;
struct KeyedNote {
    int key = kRestKey;
    int steps = 0;
};
struct KeyedNotes {
    std::vector<KeyedNote> notes;
    double largest_error_cents = 0;  // between a tone's speaker pitch and its key
    int moved_by_octaves = 0;        // notes moved into the range
};
KeyedNotes KeyedNotesOf(const song::Song& song, int lowest_key, int highest_key);

// A song written as text, and what the writing changed, for the writers of keys.
struct WrittenText {
    std::string text;
    double largest_error_cents = 0;
    int moved_by_octaves = 0;
};

}  // namespace exporter
