// The services of the platform layer in a browser tab. Drawing goes to the shared framebuffer
// and from there, row by row as it changed, to the page's canvas; keys come from the page's
// queue through the shared key map, and a MIDI keyboard's messages from a queue of the page's
// that wakes the program as a key does; tones go to the page's sound worklet, stamped with the
// program's clock; the waits yield to the browser (asyncify) and aim at absolute deadlines,
// the start-up banner's from the moment the page arrived.
// Wherever the program looks at the keys it runs what the page asked of it (its Load).
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "backends/web/page_bridge.h"
#include "core/cp437.h"
#include "gfx/framebuffer.h"
#include "input/key_map.h"
#include "platform/announce.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/hardware.h"
#include "platform/keyboard.h"
#include "platform/midi_in.h"
#include "platform/speaker.h"

namespace {

// A blocked read or an idle program looks around this seldom with nothing to do: only a key
// (the page wakes the program for each) or a key's repeat changes anything while it idles, and
// each look costs the tab's main thread a pass of the program.
constexpr double kIdleWakeMs = 60'000.0;
// A wait that ends late lends its lateness to the next one, up to this much, so that timer
// overshoot never adds up over a playback. Tones are stamped on the program's clock, which runs
// that much behind: the page posts them 256 samples (5.3 ms) ahead, so they are never late.
constexpr double kMostCreditMs = 4.0;

struct Web {
    input::KeyBuffer keys;
    input::Typematic typematic;
    input::KeyTranslator translator{typematic};
    bool graphics_open = false;
    int empty_polls = 0;
    // How late the last wait ended: the program's clock runs this far behind the page's.
    double late_ms = 0.0;
    // Where the banner's next wait starts on the page's clock, until the screen first opens.
    std::optional<double> banner_ms;
    bool banner_over = false;
    bool sounding = false;
    std::uint16_t hz = 0;
    std::array<std::uint32_t, platform::kScreenWidthPx * platform::kScreenHeightPx> rgba{};
};

Web& Page() {
    static Web web;
    return web;
}

input::Typematic::Time TimeOf(double ms) {
    return input::Typematic::Time{} + std::chrono::microseconds(static_cast<long long>(ms * 1000));
}

// The program's clock: the page's, less the lateness of the last wait.
double ProgramNowMs() { return emscripten_get_now() - Page().late_ms; }

void TakeKeyEvents() {
    auto& w = Page();
    int flags = 0;
    std::array<char, 64> place{};
    std::array<char, 64> meaning{};
    for (;;) {
        const int kind = vrandolk_next_key_event(&flags, place.data(), place.size(), meaning.data(),
                                                 meaning.size());
        if (kind == 0) break;
        const input::KeyPress press{place.data(), meaning.data(), (flags & 1) != 0,
                                    (flags & 2) != 0, (flags & 4) != 0};
        if (kind == 1 && input::SwitchesFullScreen(press)) {
            if ((flags & 8) == 0) vrandolk_toggle_full_screen();
        } else if (kind == 1) {
            input::BrowserKeyDown(w.translator, press, (flags & 8) != 0,
                                  TimeOf(emscripten_get_now()), w.keys);
        } else if (kind == 2) {
            w.translator.KeyUp(press, w.keys);
        } else {
            w.translator.FocusLost();
        }
    }
}

// The poll's and the read's look at the page: what came, and the held key's repeat.
void TakeKeys() {
    TakeKeyEvents();
    Page().typematic.Poll(TimeOf(emscripten_get_now()), Page().keys);
}

// Where a wait starts: the program's clock; but the banner's waits, before the screen first
// opens, follow each other from the moment the page arrived, so that they pass while the page
// still loads the program rather than after it.
double WaitStartMs() {
    auto& w = Page();
    if (w.banner_over) return ProgramNowMs();
    if (!w.banner_ms) w.banner_ms = vrandolk_page_arrived_ms();
    return *w.banner_ms;
}

// What changed since the canvas was last drawn goes to it: the rows that changed, whole.
void Present() {
    auto& w = Page();
    auto& changes = gfx::Graphics().changes;
    if (!w.graphics_open || changes.top > changes.bottom) return;
    const auto& pixels = gfx::Graphics().pixels;
    std::array<std::uint32_t, platform::kColourCount> colours{};
    for (int i = 0; i < platform::kColourCount; ++i) {
        const platform::Rgb c = platform::kVgaPalette[i];
        colours[i] = 0xFF000000u | (std::uint32_t{c.b} << 16) | (std::uint32_t{c.g} << 8) | c.r;
    }
    const int first = changes.top * platform::kScreenWidthPx;
    const int end = (changes.bottom + 1) * platform::kScreenWidthPx;
    for (int i = first; i < end; ++i) w.rgba[i] = colours[pixels[i] & 0x0F];
    vrandolk_put_rows(reinterpret_cast<const std::uint8_t*>(w.rgba.data() + first), changes.top,
                      changes.bottom - changes.top + 1);
    changes.Clear();
}

// Sleeps until `until_ms` on the page's clock or a key event, the screen shown first.
void SleepUntil(double until_ms) {
    Present();
    const double left = until_ms - emscripten_get_now();
    if (left > 0) vrandolk_sleep(left);
}

void NextIdleSleep() {
    Page().late_ms = 0.0;  // an idle program owes no wait its time
    double until = emscripten_get_now() + kIdleWakeMs;
    if (const auto repeat = Page().typematic.NextDue()) {
        until = std::min(
            until, std::chrono::duration<double, std::milli>(repeat->time_since_epoch()).count());
    }
    SleepUntil(until);
}

bool MidiQueued() { return vrandolk_midi_waiting() != 0; }

// What a read answers the page's commands while it waits for a key (or, with `midi`, a MIDI
// message).
void WaitForKey(bool midi = false) {
    auto& w = Page();
    TakeKeys();
    while (!w.keys.Waiting() && !(midi && MidiQueued())) {
        vrandolk_run_page_commands(kVrandolkRead);
        NextIdleSleep();
        TakeKeys();
    }
    w.empty_polls = 0;
}

// The wait of WaitMs; with `midi`, it ends as soon as a MIDI message waits, and gives the whole
// milliseconds left then.
std::uint16_t Wait(std::uint16_t delay_ms, bool midi) {
    auto& w = Page();
    w.empty_polls = 0;  // a program that waits is busy: its next poll does not sleep
    if (delay_ms == 0) return 0;
    const double deadline = WaitStartMs() + delay_ms;
    if (!w.banner_over) w.banner_ms = deadline;
    for (;;) {
        const double now = emscripten_get_now();
        if (now >= deadline) break;
        if (midi && MidiQueued()) {
            w.late_ms = 0.0;  // ended early, on the page's clock
            return static_cast<std::uint16_t>(std::min<double>(deadline - now, delay_ms));
        }
        SleepUntil(deadline);
        TakeKeyEvents();  // queued as they come, so a full buffer drops keys at their time
        if (!w.keys.Waiting()) vrandolk_run_page_commands(kVrandolkWait);
    }
    w.late_ms = std::min(emscripten_get_now() - deadline, kMostCreditMs);
    return 0;
}

}  // namespace

namespace platform {

// A tab closed is gone at once, with nothing run: its working file stays, as after any end but
// Esc. There is no window to close otherwise.
void SetShutdownRoutine(ShutdownRoutine, void*) {}

void ServeWhileBusy() {}  // a tab cannot be closed from inside: nothing to look for

void StartFullScreen() {}  // the page's own fullscreen needs a click, not a command line

int OpenGraphics() {
    if (vrandolk_open_canvas() != 0) return -1;
    gfx::ResetGraphics();
    Page().graphics_open = true;
    Page().banner_over = true;
    return 0;
}

void CloseGraphics() {
    Page().graphics_open = false;
    vrandolk_close_canvas();
}

// The page's commands run where no key is waiting, so that keys typed before one are the
// program's first.
bool KeyWaiting() {
    auto& w = Page();
    TakeKeys();
    if (w.keys.Waiting()) {
        w.empty_polls = 0;
        return true;
    }
    vrandolk_run_page_commands(kVrandolkPoll);
    // Polled again with nothing there: the program idles, and the browser gets the thread
    // until a key or the next look around. The first poll after a key never sleeps, nor one
    // with a MIDI message waiting: the message would not wake it.
    if (++w.empty_polls > 1 && !MidiQueued()) {
        NextIdleSleep();
        TakeKeys();
        if (!w.keys.Waiting()) vrandolk_run_page_commands(kVrandolkPoll);
    }
    if (!w.keys.Waiting()) return false;
    w.empty_polls = 0;
    return true;
}

std::uint8_t ReadKeyCode() {
    WaitForKey();
    return Page().keys.Read();
}

KeyStroke ReadKeyStroke() {
    WaitForKey();
    return input::StrokeOf(Page().keys.ReadWhole());
}

void WaitMs(std::uint16_t delay_ms) { Wait(delay_ms, false); }

std::uint16_t WaitMsOrMidi(std::uint16_t delay_ms) { return Wait(delay_ms, true); }

// Nothing to open: the page's MIDI switch is the user's to turn on, and the browser asks its
// permission then, for every input.
void OpenMidiIn(const std::string&) {}

bool MidiWaiting() { return MidiQueued(); }

MidiMessage ReadMidiMessage() {
    const auto packed = static_cast<std::uint32_t>(vrandolk_read_midi_message());
    return MidiMessage{static_cast<std::uint8_t>(packed), static_cast<std::uint8_t>(packed >> 8),
                       static_cast<std::uint8_t>(packed >> 16), (packed >> 24 & 1) != 0};
}

void WaitForKeyOrMidi() { WaitForKey(true); }

void StartTone(std::uint16_t hz) {
    if (hz <= platform::kSpeakerSilentMaxHz) return;
    auto& w = Page();
    if (w.sounding && w.hz == hz) return;  // the same pitch again changes nothing in the wave
    w.sounding = true;
    w.hz = hz;
    vrandolk_tone(ProgramNowMs(), hz);
}

void StopTone() {
    auto& w = Page();
    if (!w.sounding) return;
    w.sounding = false;
    vrandolk_tone(ProgramNowMs(), 0);
}

int WriteConsoleLine(std::string_view text, ConsoleStream stream) {
    const std::string line = Cp437ToUtf8(text);
    vrandolk_console_line(line.c_str(), stream == ConsoleStream::Error ? 1 : 0);
    return 0;
}

// The page keeps a tone's readout back: its keys reach it before they reach the program.
void Announce(std::string_view text, AnnounceKind kind) {
    const std::string line = Cp437ToUtf8(text);
    const auto quiet = kind == AnnounceKind::ToneReadout ? kToneReadoutQuiet.count() : 0;
    vrandolk_announce(line.c_str(), static_cast<int>(quiet));
}

// The page shows the end; the program stays asleep for good, as nothing can run after it.
void EndProcess(int exit_code) {
    StopTone();
    Present();
    vrandolk_ended(exit_code);
    for (;;) vrandolk_sleep(1e9);
}

}  // namespace platform
