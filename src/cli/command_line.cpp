#include "cli/command_line.h"

#include <sysexits.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <ostream>
#include <string_view>

#include "export/formats.h"

namespace {

using exporter::Way;

constexpr std::string_view kUsage =
    "Usage: vrandolk [-C DIR] [--fullscreen] [--lang LANG] [--announce] [--speaker SPEAKER]\n"
    "       vrandolk [-C DIR] play SONG.raw [--delay MS] [--speaker SPEAKER] [--loop] [-q]\n"
    "       vrandolk [-C DIR] export SONG.raw OUTPUT [-t TYPE] [--delay MS] [--rate HZ] [-n] [-q]\n"
    "       vrandolk [-C DIR] import INPUT OUTPUT.raw [-t TYPE] [--delay MS] [--track N] [-n] "
    "[-q]\n"
    "       vrandolk [-C DIR] --demo-songs DIR\n"
    "Melodies on a PC-speaker square wave. Without arguments the program starts in its window\n"
    "and keeps its files in the current directory.\n"
    "\n"
    "  -h, --help            show this text\n"
    "      --version         show the version\n"
    "  -C, --directory DIR   work in DIR: the working file, the songs and the exports are there\n"
    "      --fullscreen      start full screen; Alt+Enter switches at any time\n"
    "      --announce        speak what changes on the screen (speech-dispatcher)\n"
    "      --lang LANG       the screen's texts in cs (Czech, the default) or en (English)\n"
    "      --demo-songs DIR  copy the songs that come with the program into DIR, leaving\n"
    "                        any song file of the same name there as it is\n"
    "      --speaker SPEAKER what sounds the tones: card (the sound card), pcspkr (the PC\n"
    "                        speaker's input device), pcspkr=DEVICE, or console (the\n"
    "                        virtual console's speaker)\n"
    "  play SONG             play SONG as F3 then Space would, without a window; - reads\n"
    "                        standard input; --delay MS as for export, --speaker as above\n"
    "      --loop            play it again from the start until stopped (Ctrl-C)\n";
// Then the export's lines, which name its formats, and these:
constexpr std::string_view kExportOptions =
    "  -n, --no-clobber      leave an existing OUTPUT alone and fail\n"
    "  -q, --quiet           no progress line and no warnings\n";
// Then the import's line, and these; then the formats.
constexpr std::string_view kImportOptions =
    "      --delay MS        every step lasts MS milliseconds, 1 to 65535 (else the longest\n"
    "                        that keeps every note, at least 10)\n"
    "      --track N         of a MIDI file, only the notes of track N (1 the first)\n"
    "      --revised-octave  of a ringtone without o=, octave 4 rather than 6\n"
    "      --type-of-song T  the song's type of song (\"imported\")\n";

constexpr std::size_t kHelpWidth = 90;
constexpr std::size_t kTextColumn = 24;

// A line of the help: `start`, an option or a command, then from kTextColumn `text` in lines of
// at most kHelpWidth columns, each of the next from kTextColumn too. A line feed in `text`
// starts the next line.
std::string Entry(std::string_view start, std::string_view text) {
    std::string entry(start);
    entry.resize(std::max(entry.size() + 1, kTextColumn), ' ');
    std::size_t column = entry.size();
    bool first = true;  // of its line
    const auto next_line = [&] {
        entry += '\n' + std::string(kTextColumn, ' ');
        column = kTextColumn;
        first = true;
    };
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
        const std::string_view word = text.substr(at, end - at);
        if (!first && column + 1 + word.size() > kHelpWidth) next_line();
        if (!first) entry += ' ';
        entry += word;
        column += word.size() + (first ? 0 : 1);
        first = false;
        if (end < text.size() && text[end] == '\n') next_line();
        at = end + 1;
    }
    return entry + '\n';
}

// "mid, midi  in, out": the names of its files, and which ways it goes.
std::string FormatStart(const exporter::Format& format) {
    std::string start = "  ";
    for (const std::string_view extension : format.extensions) {
        start += std::string(start.size() > 2 ? ", " : "") + std::string(extension);
    }
    start.resize(std::max(start.size() + 2, std::size_t{14}), ' ');
    const bool in = exporter::Goes(format, Way::In);
    const bool out = exporter::Goes(format, Way::Out);
    return start + (in && out ? "in, out" : in ? "in" : "out");
}

// The help, its lines of the formats made from their table.
std::string Help() {
    using exporter::NamesOf;
    std::string rates =
        "samples a second, 8000 to 192000 (" + std::to_string(exporter::kDefaultRateHz) + ")";
    std::string formats;
    for (const exporter::Format& format : exporter::Formats()) {
        if (!format.rates_hz.empty()) {
            rates +=
                "; " + std::string(format.label) + " takes " + exporter::RatesOf(format, " and ");
        }
        formats += Entry(FormatStart(format), format.help);
    }
    return std::string(kUsage) +
           Entry("  export SONG OUTPUT",
                 "render SONG as it plays into OUTPUT: " + NamesOf(Way::Out, ".", " ", " or ") +
                     ";\n- as SONG reads standard input, - as OUTPUT "
                     "writes standard output") +
           Entry("  -t, --type TYPE",
                 "the format, whatever OUTPUT's name: " + NamesOf(Way::Out, "", " ", " ")) +
           Entry("      --delay MS",
                 "every step lasts MS milliseconds, 0 to 65535 (else the song's)") +
           Entry("      --rate HZ", rates) + std::string(kExportOptions) +
           Entry("  import INPUT OUTPUT",
                 "make a song file of a melody: " + NamesOf(Way::In, ".", " ", " or ") + " (-t " +
                     NamesOf(Way::In, "", ", ", ", ") +
                     "); - as INPUT reads standard input, - as OUTPUT writes standard output; "
                     "-n and -q as for export") +
           std::string(kImportOptions) +
           "\nFormats, by the file's extension or -t TYPE (in: import reads it; out: export "
           "writes it):\n" +
           formats;
}

// card, pcspkr, pcspkr=DEVICE or console.
std::optional<platform::SpeakerOutput> SpeakerNamed(const std::string& text) {
    using Kind = platform::SpeakerOutput::Kind;
    if (text == "card") return platform::SpeakerOutput{Kind::Card, {}};
    if (text == "console") return platform::SpeakerOutput{Kind::Console, {}};
    if (text == "pcspkr") return platform::SpeakerOutput{Kind::Pcspkr, {}};
    constexpr std::string_view kDevice = "pcspkr=";
    if (text.starts_with(kDevice) && text.size() > kDevice.size()) {
        return platform::SpeakerOutput{Kind::Pcspkr, text.substr(kDevice.size())};
    }
    return std::nullopt;
}

CLI::Validator Speaker() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (SpeakerNamed(text)) return {};
            return "not a speaker: " + text + " (card, pcspkr, pcspkr=DEVICE or console)";
        },
        "", "SPEAKER");
}

// Whole numbers in decimal, as the song files write them: a leading zero is no octal.
std::optional<long> DecimalOf(const std::string& text) {
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
    if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

CLI::Validator Decimal(long lowest, long highest) {
    return CLI::Validator(
        [lowest, highest](std::string& text) -> std::string {
            const auto value = DecimalOf(text);
            if (!value) return "not a whole number: " + text;
            if (*value < lowest || *value > highest) {
                return "Value " + text + " not in range " + std::to_string(lowest) + " to " +
                       std::to_string(highest);
            }
            return {};
        },
        "", "DECIMAL");
}

// The first unknown option, else the first argument no one takes; empty when all are taken.
std::string LeftOver(const std::vector<std::string>& left) {
    for (const std::string& argument : left) {
        if (argument.size() > 1 && argument.front() == '-') return "unknown option: " + argument;
    }
    return left.empty() ? "" : "not expected: " + left.front();
}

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
    app.add_flag("--announce", command.announce);
    std::string language;
    CLI::Option* language_option =
        app.add_option("--lang", language)->check(CLI::IsMember({"cs", "en"}));
    CLI::Option* demo_songs = app.add_option("--demo-songs", command.demo_songs);
    std::string speaker;
    CLI::Option* speaker_option = app.add_option("--speaker", speaker)->check(Speaker());
    CLI::App* export_command = app.add_subcommand("export");
    auto& options = command.export_options;
    export_command->add_option("SONG", options.song)->required();
    export_command->add_option("OUTPUT", options.output)->required();
    std::string delay_ms;
    std::string rate_hz;
    std::string type;
    CLI::Option* delay = export_command->add_option("--delay", delay_ms)->check(Decimal(0, 65535));
    CLI::Option* rate = export_command->add_option("--rate", rate_hz)->check(Decimal(8000, 192000));
    CLI::Option* type_option = export_command->add_option("-t,--type", type);
    export_command->add_flag("-n,--no-clobber", options.no_clobber);
    export_command->add_flag("-q,--quiet", options.quiet);
    export_command->fallthrough();  // -C may follow the command too
    CLI::App* import_command = app.add_subcommand("import");
    auto& import = command.import_command;
    import_command->add_option("INPUT", import.input)->required();
    import_command->add_option("OUTPUT", import.output)->required();
    std::string import_delay_ms;
    std::string track;
    std::string import_type;
    CLI::Option* import_delay =
        import_command->add_option("--delay", import_delay_ms)->check(Decimal(1, 65535));
    CLI::Option* track_option =
        import_command->add_option("--track", track)->check(Decimal(1, 65535));
    CLI::Option* import_type_option = import_command->add_option("-t,--type", import_type);
    import_command->add_flag("--revised-octave", import.import.revised_default_octave);
    import_command->add_option("--type-of-song", import.import.type_of_song);
    import_command->add_flag("-n,--no-clobber", import.no_clobber);
    import_command->add_flag("-q,--quiet", import.quiet);
    import_command->fallthrough();
    CLI::App* play_command = app.add_subcommand("play");
    auto& play = command.play_command;
    play_command->add_option("SONG", play.song)->required();
    std::string play_delay_ms;
    CLI::Option* play_delay =
        play_command->add_option("--delay", play_delay_ms)->check(Decimal(0, 65535));
    play_command->add_flag("--loop", play.loop);
    play_command->add_flag("-q,--quiet", play.quiet);
    play_command->fallthrough();  // --speaker and -C are the program's, before or after
    // What no option takes is told by itself, an unknown option first: CLI11 would name every
    // argument left over, a correct one among them.
    for (CLI::App* each : {&app, export_command, import_command, play_command}) {
        each->allow_extras();
    }
    try {
        app.parse(argc, argv);
        if (const std::string left = LeftOver(app.remaining(true)); !left.empty()) {
            throw CLI::ExtrasError(left, CLI::ExitCodes::ExtrasError);
        }
    } catch (const CLI::CallForHelp&) {
        out << Help();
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
    if (*speaker_option) command.speaker = *SpeakerNamed(speaker);
    if (*language_option) {
        command.language = language == "en" ? screen::Language::English : screen::Language::Czech;
    }
    if (*demo_songs) {
        if (*export_command || *import_command || *play_command) {
            err << "vrandolk: --demo-songs is a command of its own\nTry 'vrandolk --help'.\n";
            command.action = CommandLine::Action::Exit;
            command.exit_code = EX_USAGE;
            return command;
        }
        command.action = CommandLine::Action::DemoSongs;
    }
    if (*export_command) {
        command.action = CommandLine::Action::Export;
        if (*delay) options.delay_ms = static_cast<int>(*DecimalOf(delay_ms));
        if (*rate) options.rate_hz = static_cast<int>(*DecimalOf(rate_hz));
        if (*type_option) options.type = type;
    }
    if (*play_command) {
        command.action = CommandLine::Action::Play;
        if (*play_delay) play.delay_ms = static_cast<int>(*DecimalOf(play_delay_ms));
    }
    if (*import_command) {
        command.action = CommandLine::Action::Import;
        if (*import_delay)
            import.import.delay_ms = static_cast<std::uint16_t>(*DecimalOf(import_delay_ms));
        if (*track_option) import.import.track = static_cast<int>(*DecimalOf(track));
        if (*import_type_option) import.type = import_type;
    }
    return command;
}
