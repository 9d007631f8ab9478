// The PC speaker itself, where a machine has one: Linux's input device of the speaker
// (pcspkr, an event device named "PC Speaker" that takes EV_SND SND_TONE events in Hz), or
// the controlling virtual console's speaker (the KIOCSOUND ioctl, in timer counts). Either
// sounds a tone by itself from the moment it is told until it is told otherwise, so the tone
// is written at once when the program starts or stops it.
#pragma once

#include <cstdint>
#include <string>

#include "core/result.h"
#include "platform/speaker.h"

namespace audio {

// The argument of KIOCSOUND for a tone: the timer's clock divided by its Hz; 0 silences.
unsigned long ConsoleCountOf(std::uint16_t hz);

// Where the PC speaker's input device is: the event device named "PC Speaker" that takes
// tones, as the system lists them in `classes`; empty where there is none.
std::string FindPcSpeakerDevice(const std::string& classes = "/sys/class/input");

class PcSpeaker {
public:
    PcSpeaker() = default;
    PcSpeaker(const PcSpeaker&) = delete;
    PcSpeaker& operator=(const PcSpeaker&) = delete;
    ~PcSpeaker();

    // Opens the output `speaker` names (an input device; with no device given, the one found;
    // besides a character device, a FIFO or a Unix socket that takes the same events, for
    // tests), or the console. A failure where it cannot be opened, its message the line that
    // names the device, the cause and how to get access. Opened, it is silent.
    Status Open(const platform::SpeakerOutput& speaker);
    bool IsOpen() const { return descriptor_ >= 0; }
    int descriptor() const { return descriptor_; }
    platform::SpeakerOutput::Kind kind() const { return kind_; }

    // Sounds `hz` (the device's own limits apply), or silence for 0 and for a rest, which the
    // card sounds above hearing but the speaker would sound as it is told. False, with errno
    // set, where the speaker takes no more tones (its reader went away, a device that is full).
    bool Sound(std::uint16_t hz);
    bool Silence() { return Sound(0); }
    // The line that says it takes no more tones, for the error of the failed Sound.
    std::string LostLine(int error) const;
    void Close();

private:
    platform::SpeakerOutput::Kind kind_ = platform::SpeakerOutput::Kind::Card;
    int descriptor_ = -1;
    std::string device_;  // the input device's path; empty for the console
};

// The speaker open now, silenced from a signal handler (async-signal-safe), and the signals
// that leave it silent: the ends (SIGINT, SIGTERM, SIGHUP, SIGQUIT, and the crashes) silence it
// and then end the process as they would have, a handler there before (SDL's) running first;
// SIGTSTP silences it and stops the process, and the next tone after SIGCONT sounds again.
void SilenceOnSignals(const PcSpeaker& speaker);
// True once after a signal silenced the speaker: the tone sounding before must be told again.
bool TakeSilencedBySignal();

}  // namespace audio
