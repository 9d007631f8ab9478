#include <sysexits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "app/announcements.h"
#include "app/app_state.h"
#include "app/main_loop.h"
#include "cli/command_line.h"
#include "cli/demo_songs_command.h"
#include "platform/announce.h"
#include "platform/graphics.h"
#include "platform/speaker.h"
#include "screen/language.h"

int main(int argc, char** argv) {
    const CommandLine command = ParseCommandLine(argc, argv, std::cout, std::cerr);
    if (command.action == CommandLine::Action::Exit) return command.exit_code;
    if (command.directory && ::chdir(command.directory->c_str()) != 0) {
        std::cerr << "vrandolk: cannot work in " << *command.directory << ": "
                  << std::strerror(errno) << "\nTry 'vrandolk --help'.\n";
        return EX_USAGE;
    }
    if (command.action == CommandLine::Action::DemoSongs) return CopyDemoSongs(command.demo_songs);
    if (command.action == CommandLine::Action::Export) {
        return exporter::RunExport(command.export_options);
    }
    if (command.action == CommandLine::Action::Import) {
        return exporter::RunImport(command.import_command);
    }
    if (command.action == CommandLine::Action::Play) RunPlay(command.play_command, command.speaker);
    platform::ChooseSpeaker(command.speaker);
    if (command.full_screen) platform::StartFullScreen();
    if (command.announce) platform::SpeakAnnouncements();
    if (command.language) {
        screen::SetLanguage(*command.language);
        sentence::SetLanguage(*command.language);
    }
    AppState app;
    RunProgram(app);
}
