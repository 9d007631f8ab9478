// The key-command tables of the main loop: which code does what, under which condition.
#pragma once

#include <cstdint>
#include <span>

struct AppState;

struct KeyCommand {
    std::uint8_t first_code;
    std::uint8_t last_code;
    bool (*allowed)(const AppState& app);  // nullptr: always
    void (*effect)(AppState& app, std::uint8_t code);
};

// Ordinary keys, by their character code.
std::span<const KeyCommand> FirstCodeCommands();
// Extended keys, by their second code.
std::span<const KeyCommand> SecondCodeCommands();
// Runs the command of the table for code, if it has one and it is allowed now.
void Dispatch(std::span<const KeyCommand> table, AppState& app, std::uint8_t code);
