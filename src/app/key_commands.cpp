#include "app/key_commands.h"

#include "app/transport.h"
#include "core/app_state.h"
#include "screen/meters.h"
#include "song/fields.h"
#include "song/save_load.h"
#include "tones/tones.h"

namespace {

bool NotPlaying() { return !app.Playing; }
bool NotRecording() { return !app.Recording; }
bool Idle() { return !app.Playing && !app.Recording; }

constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kSpace = 32;
constexpr std::uint8_t kF1 = 59;
constexpr std::uint8_t kF2 = 60;
constexpr std::uint8_t kF3 = 61;
constexpr std::uint8_t kAlt1 = 120;
constexpr std::uint8_t kAlt6 = 125;

constexpr KeyCommand kFirstCodeCommands[] = {
    {'0', '9', nullptr, ApplyPitchKey},
    {'+', '+', nullptr, ApplyPitchKey},
    {'-', '-', nullptr, ApplyPitchKey},
    {'*', '*', nullptr, ApplyPitchKey},
    {'/', '/', nullptr, ApplyPitchKey},
    {'[', '[', nullptr, ApplyDelayKey},
    {']', ']', nullptr, ApplyDelayKey},
    {kEnter, kEnter, NotPlaying, [](std::uint8_t) { ToggleRecording(); }},
    {kSpace, kSpace, NotRecording, [](std::uint8_t) { TogglePlaying(); }},
};

// F1 edits field 1, the file name; Alt+1 to Alt+6 the fields 2 to 7.
constexpr KeyCommand kSecondCodeCommands[] = {
    {kF1, kF1, nullptr, [](std::uint8_t) { EditField(1); }},
    {kAlt1, kAlt6, nullptr,
     [](std::uint8_t code) { EditField(static_cast<std::uint8_t>(code - kAlt1 + 2)); }},
    {kF2, kF2, Idle, [](std::uint8_t) { SaveSong(); }},
    {kF3, kF3, Idle, [](std::uint8_t) { LoadSong(); }},
};

}  // namespace

std::span<const KeyCommand> FirstCodeCommands() { return kFirstCodeCommands; }
std::span<const KeyCommand> SecondCodeCommands() { return kSecondCodeCommands; }

void Dispatch(std::span<const KeyCommand> table, std::uint8_t code) {
    for (const KeyCommand& command : table) {
        if (code < command.first_code || code > command.last_code) continue;
        if (command.allowed == nullptr || command.allowed()) command.effect(code);
        return;
    }
}
