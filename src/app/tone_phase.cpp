#include "app/tone_phase.h"

#include <optional>

#include "app/announcements.h"
#include "app/app_state.h"
#include "app/transport.h"
#include "app/views.h"
#include "platform/announce.h"
#include "platform/midi_in.h"
#include "platform/speaker.h"
#include "screen/indicators.h"

namespace {

constexpr std::uint16_t kToneShownMs = 100;

// The wait of a MIDI key's pass: the wheel bends its tone as it goes, and a key struck or let
// go ends it, for the pass after it to take at once.
void FollowMidi(AppState& app) {
    std::uint16_t left = kToneShownMs;
    while ((left = platform::WaitMsOrMidi(left)) > 0) {
        bool key_changed = false;
        while (platform::MidiWaiting()) {
            key_changed |= app.Midi.Take(platform::ReadMidiMessage()).key_changed;
        }
        if (key_changed) return;
        if (const auto hz = app.Midi.Tone(); hz && *hz != app.CurrentFrequency) {
            app.CurrentFrequency = *hz;
            platform::StartTone(*hz);
        }
    }
}

// A pass sounds a tone: the letter's, else the MIDI keyboard's while it holds a key. `key`:
// the letter lit for it, if any.
void SoundPass(AppState& app, std::uint16_t hz, std::optional<std::uint8_t> key, bool midi) {
    if (key) HighlightKey(app, *key);
    app.CurrentFrequency = hz;
    platform::StartTone(app.CurrentFrequency);
    DrawEqualizer(app);
    screen::LightIndicator(screen::ToneIndicator);
    // The tone sounds on after this, until a pass without a letter or a held MIDI key.
    if (midi) {
        FollowMidi(app);
    } else {
        platform::WaitMs(kToneShownMs);
    }
    ShowFrequency(app);
    platform::Announce(sentence::Frequency(app.CurrentFrequency),
                       platform::AnnounceKind::ToneReadout);
    screen::DimIndicator(screen::ToneIndicator);
    DrawKeyboard(app);
    if (app.WorkingFileOpen) RecordTone(app);
}

}  // namespace

void MidiPhase(AppState& app) {
    while (platform::MidiWaiting()) app.Midi.Take(platform::ReadMidiMessage());
}

void TonePhase(AppState& app) {
    if (const auto hz = tones::ToneOfKey(app.ToneTable, app.CurrentKey)) {
        SoundPass(app, *hz, app.CurrentKey, false);
    } else if (const auto held = app.Midi.Tone()) {
        SoundPass(app, *held, tones::KeyOfTone(app.ToneTable, *held), true);
    } else {
        platform::StopTone();
    }
}

void PitchPhase(AppState& app) {
    if (app.ShownPitchStep == app.PitchStep) return;
    ShowPitchStep(app);
    platform::Announce(sentence::PitchStep(app.PitchStep));
    app.ShownPitchStep = app.PitchStep;
    app.ToneTable = tones::BuildToneTable(app.PitchStep);
    DrawKeyboard(app);
}
