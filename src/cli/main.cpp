// `vrandolk-window`: the window and `play`, which `vrandolk` hands to it; it runs the commands
// too, as they are the same command line.
#include <iostream>

#include "app/announcements.h"
#include "app/app_state.h"
#include "app/main_loop.h"
#include "cli/command_line.h"
#include "cli/run_command.h"
#include "platform/announce.h"
#include "platform/graphics.h"
#include "platform/midi_in.h"
#include "platform/speaker.h"
#include "screen/language.h"

int main(int argc, char** argv) {
    const CommandLine command = ParseCommandLine(argc, argv, std::cout, std::cerr);
    if (command.action == CommandLine::Action::Exit) return command.exit_code;
    if (const auto ended = RunCommand(command)) return *ended;
    if (command.action == CommandLine::Action::Play) RunPlay(command.play_command, command.speaker);
    platform::ChooseSpeaker(command.speaker);
    if (command.full_screen) platform::StartFullScreen();
    if (command.announce) platform::SpeakAnnouncements();
    if (command.midi_in) platform::OpenMidiIn(*command.midi_in);
    if (command.language) {
        screen::SetLanguage(*command.language);
        sentence::SetLanguage(*command.language);
    }
    AppState app;
    RunProgram(app);
}
