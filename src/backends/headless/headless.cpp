// The services of the platform layer for tests: nothing here touches a device.
#include "backends/headless/headless.h"

#include <algorithm>
#include <cstdint>
#include <deque>

#include "gfx/framebuffer.h"
#include "input/key_buffer.h"
#include "platform/announce.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/hardware.h"
#include "platform/keyboard.h"
#include "platform/midi_in.h"
#include "platform/speaker.h"

namespace headless {
namespace {

// Thrown by EndProcess so that nothing after the call runs, as in a real exit; Run catches it and
// hands the code to the test.
struct ProcessEnded {
    int exit_code;
};
// Thrown where a program waits or keeps polling and nothing more can arrive; without it a test
// would never return. Run ends quietly on it.
struct ScriptExhausted {};

// A program that keeps polling after the last input is stopped after this many idle polls.
constexpr int kIdlePollsAfterScript = 3;

struct Machine {
    std::uint64_t clock_ms = 0;
    std::deque<ScriptedInput> script;
    input::KeyBuffer keys;
    std::deque<platform::MidiMessage> midi;
    // Empty until OpenMidiIn is called, so a test can tell a port never asked for from one with an
    // empty name.
    std::optional<std::string> midi_opened;
    bool graphics_fails = false;
    bool graphics_open = false;
    int console_error = 0;
    bool sounding = false;
    // Polls in a row that found no key; a key found or a wait sets it back to 0.
    int idle_polls = 0;
    platform::ShutdownRoutine shutdown = nullptr;
    void* shutdown_context = nullptr;
    Observer wait_observer = nullptr;
    Observer poll_observer = nullptr;
    std::vector<SpeakerEvent> speaker_log;
    std::vector<ConsoleLine> console;
    std::vector<Announcement> announcements;
    std::optional<Announcement> readout;  // a tone's, waiting for its time
};

Machine& TheMachine() {
    static Machine machine;
    return machine;
}

// The readout is logged with its own due time, not with `ms`, so a clock that jumped past it
// leaves the right moment in the log.
void SayReadoutBy(std::uint64_t ms) {
    auto& m = TheMachine();
    if (!m.readout || m.readout->at_ms > ms) return;
    m.announcements.push_back(*m.readout);
    m.readout.reset();
}

void CloseWindowNow() {
    // The shutdown routine runs before the process ends. Feed has already taken the input off the
    // script, so a poll inside the routine does not close the window a second time.
    if (TheMachine().shutdown != nullptr) TheMachine().shutdown(TheMachine().shutdown_context);
    platform::EndProcess(0);
}

// Delivers every input that has arrived by now; an untimed key arrives once the buffer is empty.
void Feed() {
    auto& m = TheMachine();
    // Before any input: a readout already due must be logged before a key arriving now drops it.
    SayReadoutBy(m.clock_ms);
    while (!m.script.empty()) {
        const ScriptedInput input = m.script.front();
        // Returning, not skipping, keeps the script in order: an input behind one that has not
        // arrived waits too. With Keys("ab"), 'b' stays in the script until 'a' has been read.
        if (input.at_ms ? *input.at_ms > m.clock_ms : m.keys.Waiting()) return;
        m.script.pop_front();
        if (input.close_window) {
            CloseWindowNow();
        } else if (input.midi) {
            platform::MidiMessage message = *input.midi;
            message.shift = (input.held & input::kShiftHeld) != 0;
            m.midi.push_back(message);
        } else {
            m.readout.reset();                                    // the keys come first
            m.keys.Push({input.code, input.second, input.held});  // a full buffer loses it
        }
    }
}

// None for an empty script and also for an untimed input at its front. Right after a Feed that
// left no key waiting it can only mean an empty script, as Feed would have delivered an untimed
// input.
std::optional<std::uint64_t> NextArrival() {
    const auto& script = TheMachine().script;
    if (script.empty() || !script.front().at_ms) return std::nullopt;
    return script.front().at_ms;
}

// Until a key (or, with `midi`, a MIDI message) is waiting, the clock moving on to the next
// one's arrival.
void WaitForKey(bool midi = false) {
    auto& m = TheMachine();
    Feed();
    while (!m.keys.Waiting() && !(midi && !m.midi.empty())) {
        const auto arrival = NextArrival();
        if (!arrival) throw ScriptExhausted{};
        // Feed has just taken all that was due, so this arrival lies ahead and the clock cannot go
        // back.
        m.clock_ms = *arrival;
        Feed();
    }
    m.idle_polls = 0;
}

// The wait of WaitMs; with `midi`, it ends as soon as a MIDI message has arrived: the ms left
// then.
std::uint16_t WaitMsOrMidi(std::uint16_t delay_ms, bool midi) {
    auto& m = TheMachine();
    m.idle_polls = 0;  // a program that waits is busy: its next poll does not sleep
    const std::uint64_t until = m.clock_ms + delay_ms;
    bool came = false;
    while (const auto arrival = NextArrival()) {
        if (*arrival > until) break;
        // An input may be overdue, as nothing has been fed yet in this wait; the clock must not go
        // back to its time.
        m.clock_ms = std::max(m.clock_ms, *arrival);
        Feed();
        came = midi && !m.midi.empty();
        if (came) break;
    }
    // No message cut the wait short: the rest of it passes, and a readout that fell due meanwhile
    // is logged.
    if (!came) {
        m.clock_ms = until;
        Feed();
    }
    if (m.wait_observer != nullptr) m.wait_observer();
    // From 0 to `delay_ms`, so the cast loses nothing. A wait of 100 begun at 1000 with a message
    // at 1030 stops the clock there and gives 70.
    return static_cast<std::uint16_t>(until - m.clock_ms);
}

}  // namespace

ScriptedInput Key(char ch) { return Code(static_cast<std::uint8_t>(ch)); }
ScriptedInput Code(std::uint8_t code) {
    ScriptedInput input;
    input.code = code;
    return input;
}
ScriptedInput Extended(std::uint8_t second) {
    ScriptedInput input;
    input.second = second;
    return input;
}
ScriptedInput CloseWindow() {
    ScriptedInput input;
    input.close_window = true;
    return input;
}

ScriptedInput Midi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    ScriptedInput input;
    input.midi = platform::MidiMessage{status, data1, data2};
    return input;
}
// The channel is or-ed into the low four bits of the status unmasked, so it must be 0 to 15.
ScriptedInput NoteOn(std::uint8_t key, std::uint8_t velocity, std::uint8_t channel) {
    return Midi(static_cast<std::uint8_t>(platform::kMidiNoteOn | channel), key, velocity);
}
ScriptedInput NoteOff(std::uint8_t key, std::uint8_t channel) {
    return Midi(static_cast<std::uint8_t>(platform::kMidiNoteOff | channel), key, 0);
}

std::vector<ScriptedInput> Keys(const std::string& text) {
    std::vector<ScriptedInput> inputs;
    for (const char ch : text) inputs.push_back(Key(ch));
    return inputs;
}

// Observers, the shutdown routine and the failure settings go as well, so set them after this, not
// before.
void Reset() {
    TheMachine() = Machine{};
    gfx::Graphics() = gfx::GraphicsState{};
}

void Script(const std::vector<ScriptedInput>& inputs) {
    TheMachine().script.insert(TheMachine().script.end(), inputs.begin(), inputs.end());
}

void SetWaitObserver(Observer observer) { TheMachine().wait_observer = observer; }
void SetPollObserver(Observer observer) { TheMachine().poll_observer = observer; }

void SetGraphicsFails(bool fails) { TheMachine().graphics_fails = fails; }
void SetConsoleError(int error_number) { TheMachine().console_error = error_number; }
std::optional<std::string> MidiOpened() { return TheMachine().midi_opened; }

// The result keeps its defaults both when `entry` returns and when the script runs out; only
// EndProcess fills it in. Other exceptions pass through to the test.
RunResult Run(const std::function<void()>& entry) {
    RunResult result;
    try {
        entry();
    } catch (const ProcessEnded& end) {
        result = RunResult{true, end.exit_code};
    } catch (const ScriptExhausted&) {
    }
    // A readout still waiting at the end is logged too, though the clock never reached its time.
    SayReadoutBy(UINT64_MAX);
    return result;
}

std::uint64_t NowMs() { return TheMachine().clock_ms; }
const std::vector<SpeakerEvent>& SpeakerLog() { return TheMachine().speaker_log; }
const std::vector<ConsoleLine>& Console() { return TheMachine().console; }
const std::vector<Announcement>& Announcements() { return TheMachine().announcements; }
bool GraphicsOpen() { return TheMachine().graphics_open; }
// Counts inputs not yet delivered and keys not yet read; MIDI messages already delivered but
// unread are left out.
std::size_t InputsLeft() { return TheMachine().script.size() + TheMachine().keys.Count(); }

}  // namespace headless

namespace platform {

using headless::TheMachine;

int OpenGraphics() {
    if (TheMachine().graphics_fails) return -1;
    gfx::ResetGraphics();
    TheMachine().graphics_open = true;
    return 0;
}

void CloseGraphics() { TheMachine().graphics_open = false; }

void StartFullScreen() {}  // a screen of pixels has no window to fill the display with

bool KeyWaiting() {
    auto& m = TheMachine();
    // Before Feed, so that an input the observer scripts can arrive in this same poll.
    if (m.poll_observer != nullptr) m.poll_observer();
    headless::Feed();
    if (m.keys.Waiting()) {
        m.idle_polls = 0;
        return true;
    }
    // The first poll after a key never sleeps; later ones sleep until the next key arrives.
    const bool sleeps = ++m.idle_polls > 1;
    // With a key due later, the first idle poll leaves the clock alone, the second moves it to the
    // arrival but still answers false, and the third finds the key. With no script left, three
    // idle polls answer false and the fourth throws.
    if (const auto arrival = headless::NextArrival()) {
        if (sleeps) m.clock_ms = *arrival;
    } else if (m.idle_polls > headless::kIdlePollsAfterScript) {
        throw headless::ScriptExhausted{};
    }
    return false;
}

std::uint8_t ReadKeyCode() {
    headless::WaitForKey();
    return TheMachine().keys.Read();
}

KeyStroke ReadKeyStroke() {
    headless::WaitForKey();
    return input::StrokeOf(TheMachine().keys.ReadWhole());
}

void StartTone(std::uint16_t hz) {
    // Too low to sound: ignored without stopping a tone already on, as ToneSynth::Start does.
    if (hz <= platform::kSpeakerSilentMaxHz) return;
    TheMachine().sounding = true;
    TheMachine().speaker_log.push_back(
        {TheMachine().clock_ms, headless::SpeakerEvent::Kind::Start, hz});
}

void TakeOwnSignals() {}  // it takes none

// Only its own speaker: the log, which takes every tone.
void ChooseSpeaker(const SpeakerOutput&) {}
bool SpeakerLost() { return false; }

void StopTone() {
    // Only a sounding tone logs a stop, so two starts followed by two stops leave three entries.
    if (!TheMachine().sounding) return;
    TheMachine().sounding = false;
    TheMachine().speaker_log.push_back(
        {TheMachine().clock_ms, headless::SpeakerEvent::Kind::Stop, 0});
}

void WaitMs(std::uint16_t delay_ms) { headless::WaitMsOrMidi(delay_ms, false); }

std::uint16_t WaitMsOrMidi(std::uint16_t delay_ms) {
    return headless::WaitMsOrMidi(delay_ms, true);
}

void OpenMidiIn(const std::string& port) { TheMachine().midi_opened = port; }

// Unlike KeyWaiting, this neither moves the clock nor counts as an idle poll, so a loop that polls
// only this would never end.
bool MidiWaiting() {
    headless::Feed();
    return !TheMachine().midi.empty();
}

// A message must be waiting, as the front of an empty queue is undefined; WaitForKeyOrMidi may
// have returned for a key, so ask MidiWaiting first.
MidiMessage ReadMidiMessage() {
    auto& m = TheMachine();
    const MidiMessage message = m.midi.front();
    m.midi.pop_front();
    return message;
}

void WaitForKeyOrMidi() { headless::WaitForKey(true); }

int WriteConsoleLine(std::string_view text, ConsoleStream stream) {
    if (TheMachine().console_error != 0) return TheMachine().console_error;
    TheMachine().console.push_back({stream, std::string(text), TheMachine().clock_ms});
    return 0;
}

// Must run under Run, since nothing else here catches the exception.
void EndProcess(int exit_code) { throw headless::ProcessEnded{exit_code}; }

void Announce(std::string_view text, AnnounceKind kind) {
    auto& m = TheMachine();
    // One already due is logged first; only one still waiting is dropped below.
    headless::SayReadoutBy(m.clock_ms);
    m.readout.reset();  // the newer news goes first
    headless::Announcement said{m.clock_ms, std::string(text)};
    if (kind == AnnounceKind::Now) {
        m.announcements.push_back(said);
        return;
    }
    // Held back for the quiet time, so that in a quick run of tones each replaces the one before
    // and only the last is read out. A key delivered meanwhile drops it.
    said.at_ms += static_cast<std::uint64_t>(kToneReadoutQuiet.count());
    m.readout = said;
}

// The context is kept as a bare pointer and must stay valid until the window closes or another
// routine is set.
void SetShutdownRoutine(ShutdownRoutine routine, void* context) {
    TheMachine().shutdown = routine;
    TheMachine().shutdown_context = context;
}

// What has arrived meanwhile comes in, a closed window too.
void ServeWhileBusy() { headless::Feed(); }

}  // namespace platform
