#include "cli/play_command.h"

#include <sysexits.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>

#include "cli/output_file.h"
#include "cli/song_input.h"
#include "platform/console.h"
#include "platform/hardware.h"

namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;
constexpr std::int64_t kNsPerSecond = 1'000'000'000;

volatile std::sig_atomic_t continued = 0;

void Continue(int) { continued = 1; }

// Taken before the speaker is chosen, so that its silencing runs first and then this.
void CatchSignals() {
    exporter::CatchInterrupts();  // nohup: it plays on
    struct sigaction action {};
    action.sa_handler = Continue;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGCONT, &action, nullptr);
}

// On the monotonic clock.
std::int64_t NowNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * kNsPerSecond + now.tv_nsec;
}

// Until `deadline_ns` on the monotonic clock; false where the process was stopped and continued
// (Ctrl+Z, then fg) meanwhile, or a signal ends the playback.
bool SleepUntil(std::int64_t deadline_ns) {
    const timespec deadline{static_cast<time_t>(deadline_ns / kNsPerSecond),
                            static_cast<long>(deadline_ns % kNsPerSecond)};
    while (exporter::Interruption() == 0 && continued == 0) {
        const int result = ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
        if (result == 0) return true;
        if (result != EINTR) return false;
    }
    continued = 0;
    return false;
}

}  // namespace

void RunPlay(const PlayCommand& command, const platform::SpeakerOutput& speaker) {
    platform::TakeOwnSignals();
    std::optional<song::Song> song = exporter::ReadSongFile(command.song);
    if (!song) platform::EndProcess(EX_NOINPUT);
    // Only now: a handler that merely notes the signal would leave a wait on standard input
    // going, as the read is retried.
    CatchSignals();
    if (command.delay_ms) song->delay_ms = static_cast<std::uint16_t>(*command.delay_ms);
    platform::ChooseSpeaker(speaker);
    const song::SongSteps steps = song::PlaybackSteps(*song);
    exporter::ProgressLine progress(command.quiet);
    std::int64_t start_ns = 0;
    bool sounded = false;
    std::int64_t at_ms = 0;
    const auto playing = [] { return exporter::Interruption() == 0 && !platform::SpeakerLost(); };
    do {
        for (std::size_t i = 0; i < steps.tones.size() && playing(); ++i) {
            platform::StartTone(steps.tones[i]);
            // The clock starts once a tone has sounded: on the sound card the first one opens
            // the device, which takes tens of ms that are no time of the song.
            if (!sounded) {
                start_ns = NowNs() - at_ms * kNsPerMs;
                sounded = steps.tones[i] > platform::kSpeakerSilentMaxHz;
            }
            progress.Show("\r\033[Kvrandolk: playing %s: step %zu of %zu, %.1f s, %u Hz",
                          command.song.c_str(), i + 1, steps.tones.size(),
                          static_cast<double>(at_ms) / 1000.0, steps.tones[i]);
            at_ms += steps.delay_ms;
            // After a stop the time away is no time of the song: the next step starts at once.
            if (!SleepUntil(start_ns + at_ms * kNsPerMs)) start_ns = NowNs() - at_ms * kNsPerMs;
        }
        platform::StopTone();  // the next round starts as the song does, from silence
    } while (command.loop && playing());
    progress.Erase();
    // Ended by the signal, as it would have ended the process.
    if (exporter::Interruption() != 0) exporter::EndByInterruption();
    // The speaker said why, as a failed write of a file is said.
    platform::EndProcess(platform::SpeakerLost() ? EX_IOERR : 0);
}
