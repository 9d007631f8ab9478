#include "app/command_line.h"

#include <sysexits.h>

#include <CLI/CLI.hpp>
#include <ostream>

namespace {

constexpr std::string_view kHelp =
    "Usage: vrandolk [-C DIR] [--fullscreen]\n"
    "       vrandolk [-C DIR] export SONG.raw OUTPUT [--delay MS] [--rate HZ]\n"
    "Melodies on a PC-speaker square wave. Without arguments the program starts in its window\n"
    "and keeps its files in the current directory.\n"
    "\n"
    "  -h, --help            show this text\n"
    "      --version         show the version\n"
    "  -C, --directory DIR   work in DIR: the working file, the songs and the exports are there\n"
    "      --fullscreen      start full screen; Alt+Enter switches at any time\n"
    "  export SONG OUTPUT    render SONG as it plays into OUTPUT: .wav .flac .ogg .mp3 or .mid\n"
    "      --delay MS        every step lasts MS milliseconds, 0 to 65535 (else the song's)\n"
    "      --rate HZ         samples a second, 8000 to 192000 (48000)\n";

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out,
                             std::ostream& err) {
    CommandLine command;
    CLI::App app("", "vrandolk");
    app.set_help_flag("-h,--help");
    app.set_version_flag("--version", "vrandolk " VRANDOLK_VERSION);
    std::string directory;
    app.add_option("-C,--directory", directory);
    app.add_flag("--fullscreen", command.full_screen);
    CLI::App* export_command = app.add_subcommand("export");
    auto& options = command.export_options;
    export_command->add_option("SONG", options.song)->required();
    export_command->add_option("OUTPUT", options.output)->required();
    int delay_ms = 0;
    CLI::Option* delay =
        export_command->add_option("--delay", delay_ms)->check(CLI::Range(0, 65535));
    export_command->add_option("--rate", options.rate_hz)->check(CLI::Range(8000, 192000));
    export_command->fallthrough();  // -C may follow the command too
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << kHelp;
        command.action = CommandLine::Action::Exit;
        return command;
    } catch (const CLI::CallForVersion& version) {
        out << version.what() << "\n";
        command.action = CommandLine::Action::Exit;
        return command;
    } catch (const CLI::ParseError& error) {
        err << "vrandolk: " << error.what() << "\nTry 'vrandolk --help'.\n";
        command.action = CommandLine::Action::Exit;
        command.exit_code = EX_USAGE;
        return command;
    }
    if (!directory.empty() || app.count("-C") > 0) command.directory = directory;
    if (*export_command) {
        command.action = CommandLine::Action::Export;
        if (*delay) options.delay_ms = delay_ms;
    }
    return command;
}
