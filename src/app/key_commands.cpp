#include "app/key_commands.h"

#include "app/announcements.h"
#include "app/app_state.h"
#include "app/editor.h"
#include "app/field_editor.h"
#include "app/save_load.h"
#include "app/transport.h"
#include "app/views.h"
#include "app/working_file.h"
#include "platform/announce.h"
#include "platform/key_codes.h"
#include "tones/tone_table.h"

namespace {

using namespace platform;  // the key codes

constexpr int kDelayStepMs = 10;

bool NotPlaying(const AppState& app) { return !app.Playing; }
bool NotRecording(const AppState& app) { return !app.Recording; }
bool Idle(const AppState& app) { return !app.Playing && !app.Recording; }

void PitchKey(AppState& app, std::uint8_t code) {
    app.PitchStep = tones::PitchStepAfterKey(app.PitchStep, code);
}

// "[" and "]".
void DelayKey(AppState& app, std::uint8_t code) {
    const int change = code == '[' ? -kDelayStepMs : kDelayStepMs;
    app.PlaybackDelay = static_cast<std::uint16_t>(app.PlaybackDelay + change);
    ShowDelay(app);
    platform::Announce(sentence::Delay(app.PlaybackDelay));
}

constexpr KeyCommand kFirstCodeCommands[] = {
    {'0', '9', nullptr, PitchKey},
    {'+', '+', nullptr, PitchKey},
    {'-', '-', nullptr, PitchKey},
    {'*', '*', nullptr, PitchKey},
    {'/', '/', nullptr, PitchKey},
    {'[', '[', nullptr, DelayKey},
    {']', ']', nullptr, DelayKey},
    {kEnter, kEnter, NotPlaying, [](AppState& app, std::uint8_t) { ToggleRecording(app); }},
    {kSpace, kSpace, NotRecording, [](AppState& app, std::uint8_t) { TogglePlaying(app); }},
    // Ctrl+Y and Ctrl+Z: the working file as it was before the last recording, load or visit to
    // the editor, and back.
    {kCtrlY, kCtrlY, Idle, [](AppState& app, std::uint8_t) { RedoWorkingFile(app); }},
    {kCtrlZ, kCtrlZ, Idle, [](AppState& app, std::uint8_t) { UndoWorkingFile(app); }},
};

// F1 edits field 1, the file name; Alt+1 to Alt+6 the fields 2 to 7.
constexpr KeyCommand kSecondCodeCommands[] = {
    {kF1, kF1, nullptr, [](AppState& app, std::uint8_t) { EditField(app, 1); }},
    {kAlt1, kAlt6, nullptr,
     [](AppState& app, std::uint8_t code) {
         EditField(app, static_cast<std::uint8_t>(code - kAlt1 + 2));
     }},
    {kF2, kF2, Idle, [](AppState& app, std::uint8_t) { SaveSong(app); }},
    {kF3, kF3, Idle, [](AppState& app, std::uint8_t) { LoadSong(app); }},
    {kF4, kF4, Idle, [](AppState& app, std::uint8_t) { RunEditor(app); }},
};

}  // namespace

std::span<const KeyCommand> FirstCodeCommands() { return kFirstCodeCommands; }
std::span<const KeyCommand> SecondCodeCommands() { return kSecondCodeCommands; }

void Dispatch(std::span<const KeyCommand> table, AppState& app, std::uint8_t code) {
    for (const KeyCommand& command : table) {
        if (code < command.first_code || code > command.last_code) continue;
        if (command.allowed == nullptr || command.allowed(app)) command.effect(app, code);
        return;
    }
}
