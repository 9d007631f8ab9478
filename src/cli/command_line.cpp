/*
 * Turns the program's arguments into a CommandLine that says which action to run and with what
 * values. Options are declared on a CLI11 app and three subcommands, each bound either straight to
 * a field of the result or to a local string. The checks run during the parse, so the strings are
 * turned into numbers, a speaker and a language afterwards without testing them again. Help,
 * version and usage errors are printed here and come back as Action::Exit, which leaves the caller
 * only an exit code to return.
 */
#include "cli/command_line.h"

#include <sysexits.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <ostream>
#include <string_view>

#include "cli/help_text.h"
#include "export/formats.h"

namespace {

using exporter::Way;

// The numbers the options take: their checks and their help say the same.
struct Range {
    // Both ends belong to the range: Decimal refuses only what lies below lowest or above highest.
    long lowest;
    long highest;
};
// 65535 is the largest std::uint16_t, the type the export casts its delay to, so a value that
// passes the check keeps its size through the cast.
constexpr Range kDelayRange{0, 65535};
// Starts at 1 where the range above starts at 0: `import --delay 0` is refused in the parse while
// `export --delay 0` passes.
constexpr Range kImportDelayRange{1, 65535};
constexpr Range kRateRange{8000, 192000};
constexpr Range kTrackRange{1, 65535};
constexpr Range kChannelRange{1, 16};

std::string Span(Range range) {
    return std::to_string(range.lowest) + " to " + std::to_string(range.highest);
}

// What --rate says: the range, the default and the formats' own rates.
std::string RateHelp() {
    std::string rates = "samples a second, " + Span(kRateRange) + " (" +
                        std::to_string(exporter::kDefaultRateHz) + ")";
    for (const exporter::Format& format : exporter::Formats()) {
        // A format with an empty list of rates adds nothing to the text; each of the others adds
        // "; LABEL takes ..." after the default.
        if (!format.rates_hz.empty()) {
            rates +=
                "; " + std::string(format.label) + " takes " + exporter::RatesOf(format, " and ");
        }
    }
    return rates;
}

// card, pcspkr, pcspkr=DEVICE or console.
std::optional<platform::SpeakerOutput> SpeakerNamed(const std::string& text) {
    using Kind = platform::SpeakerOutput::Kind;
    // The whole text has to match, case included, so "Card" goes through every test and ends as
    // nullopt.
    if (text == "card") return platform::SpeakerOutput{Kind::Card, {}};
    if (text == "console") return platform::SpeakerOutput{Kind::Console, {}};
    if (text == "pcspkr") return platform::SpeakerOutput{Kind::Pcspkr, {}};
    constexpr std::string_view kDevice = "pcspkr=";
    // The size test refuses a bare "pcspkr=", so an empty device comes only from plain "pcspkr".
    // For "pcspkr=abc" the size is 10 against the prefix's 7, and substr(7) gives "abc".
    if (text.starts_with(kDevice) && text.size() > kDevice.size()) {
        return platform::SpeakerOutput{Kind::Pcspkr, text.substr(kDevice.size())};
    }
    return std::nullopt;
}

CLI::Validator Speaker() {
    // CLI11 takes an empty string from a check as a pass and any other string as the error to
    // show. The empty description keeps the check out of the option's type name, which the help
    // prints.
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
    // from_chars skips no spaces and takes no plus sign, but it reads a minus, so "-5" becomes -5
    // and is left to the range check. It stops at the first character that is no digit: "12x"
    // stops at the x, short of the end, and is refused below. A number too large for a long comes
    // back as an error, not as a wrapped value.
    const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
    if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

CLI::Validator Decimal(Range range) {
    // The two bounds are captured by value, because CLI11 keeps the check and runs it long after
    // this call has returned. With kChannelRange, "08" passes as 8, "17" is out of range and "1.5"
    // is not a whole number.
    return CLI::Validator(
        [lowest = range.lowest, highest = range.highest](std::string& text) -> std::string {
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
        // A lone "-" stands for a standard stream and is no option, hence the size test. For
        // {"extra", "--foo"} the result names --foo, though it comes second; for {"extra", "-"} it
        // is "not expected: extra".
        if (argument.size() > 1 && argument.front() == '-') return "unknown option: " + argument;
    }
    return left.empty() ? "" : "not expected: " + left.front();
}

}  // namespace

// Works in three stages: declare the options, parse once, then convert what was given. The local
// strings are bound by reference, so they have to outlive the parse, and the CLI::Option pointers
// are kept to ask afterwards whether an option was given at all, which a default value could not
// tell.
CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out,
                             std::ostream& err) {
    CommandLine command;
    CLI::App app("", "vrandolk");
    app.set_help_flag("-h,--help", "show this text");
    app.set_version_flag("--version", "vrandolk " VRANDOLK_VERSION, "show the version");
    std::string directory;
    app.add_option("-C,--directory", directory,
                   "work in DIR: the working file, the songs and the exports are there")
        ->type_name("DIR");
    app.add_flag("--fullscreen", command.full_screen,
                 "start full screen; Alt+Enter switches at any time");
    app.add_flag("--announce", command.announce,
                 "speak what changes on the screen (speech-dispatcher)");
    std::string language;
    CLI::Option* language_option =
        app.add_option("--lang", language,
                       "the screen's texts in cs (Czech, the default) or en (English)")
            ->check(CLI::IsMember({"cs", "en"}).description(""))
            ->type_name("LANG");
    CLI::Option* demo_songs =
        app.add_option("--demo-songs", command.demo_songs,
                       "copy the songs that come with the program into DIR, leaving\nany song "
                       "file of the same name there as it is")
            ->type_name("DIR");
    std::string speaker;
    CLI::Option* speaker_option =
        app.add_option("--speaker", speaker,
                       "what sounds the tones: card (the sound card), pcspkr (the PC\nspeaker's "
                       "input device), pcspkr=DEVICE, or console (the\nvirtual console's "
                       "speaker)")
            ->check(Speaker())
            ->type_name("SPEAKER");

    std::string midi_port;
    // Takes no word or one. Without a word the option still counts as given and midi_port stays
    // empty, which is how a request for every port differs from no request.
    CLI::Option* midi_option =
        app.add_option("--midi-in", midi_port,
                       "play with a MIDI keyboard: the input of every MIDI port, or of\nPORT "
                       "(its name, or a part that only it has; the next\nword, unless it "
                       "starts with -)")
            ->expected(0, 1)
            ->type_name("[PORT]");
    bool list_midi_ports = false;
    // Only the option's presence is looked at after the parse; the bool is just the place CLI11
    // writes the flag to.
    CLI::Option* list_midi = app.add_flag("--list-midi", list_midi_ports,
                                          "list the MIDI input ports, a line each, for --midi-in");

    CLI::App* play_command = app.add_subcommand(
        "play",
        "play SONG as F3 then Space would, without a window; - reads\nstandard input; --delay "
        "MS as for export, --speaker as above");
    // A reference into the result, as are `options` and `import` below: what is bound through it
    // needs no copying after the parse.
    auto& play = command.play_command;
    play_command->add_option("SONG", play.song)->required();
    std::string play_delay_ms;
    CLI::Option* play_delay = play_command->add_option("--delay", play_delay_ms)
                                  ->check(Decimal(kDelayRange))
                                  ->group(kNotListed);
    play_command->add_flag("--loop", play.loop,
                           "play it again from the start until stopped (Ctrl-C)");
    play_command->add_flag("-q,--quiet", play.quiet)->group(kNotListed);
    play_command->fallthrough();  // --speaker and -C are the program's, before or after

    CLI::App* export_command = app.add_subcommand(
        "export",
        "render SONG as it plays into OUTPUT: " + exporter::NamesOf(Way::Out, ".", " ", " or ") +
            ";\n- as SONG reads standard input, - as OUTPUT writes standard output");
    auto& options = command.export_options;
    export_command->add_option("SONG", options.song)->required();
    export_command->add_option("OUTPUT", options.output)->required();
    std::string delay_ms;
    std::string rate_hz;
    std::string type;
    // The name is not checked in the parse. FormatOf looks it up when the export runs, so an
    // unknown type is reported there.
    CLI::Option* type_option = export_command
                                   ->add_option("-t,--type", type,
                                                "the format, whatever OUTPUT's name: " +
                                                    exporter::NamesOf(Way::Out, "", " ", " "))
                                   ->type_name("TYPE");
    CLI::Option* delay = export_command
                             ->add_option("--delay", delay_ms,
                                          "every step lasts MS milliseconds, " + Span(kDelayRange) +
                                              " (else the song's)")
                             ->check(Decimal(kDelayRange))
                             ->type_name("MS");
    CLI::Option* rate = export_command->add_option("--rate", rate_hz, RateHelp())
                            ->check(Decimal(kRateRange))
                            ->type_name("HZ");
    export_command->add_flag("-n,--no-clobber", options.no_clobber,
                             "leave an existing OUTPUT alone and fail");
    export_command->add_flag("-q,--quiet", options.quiet, "no progress line and no warnings");
    export_command->fallthrough();  // -C may follow the command too

    CLI::App* import_command = app.add_subcommand(
        "import", "make a song file of a melody: " + exporter::NamesOf(Way::In, ".", " ", " or ") +
                      " (-t " + exporter::NamesOf(Way::In, "", ", ", ", ") +
                      "); - as INPUT reads standard input, - as OUTPUT writes standard output; "
                      "-n and -q as for export");
    auto& import = command.import_command;
    import_command->add_option("INPUT", import.input)->required();
    // Not required here, since --list does without it; the test after the parse asks for it in the
    // other case.
    import_command->add_option("OUTPUT", import.output);
    std::string import_delay_ms;
    std::string track;
    std::string import_type;
    CLI::Option* import_delay =
        import_command
            ->add_option("--delay", import_delay_ms,
                         "every step lasts MS milliseconds, " + Span(kImportDelayRange) +
                             " (else the tune's\nbeat, or the longest step that keeps every note, "
                             "at least 10)")
            ->check(Decimal(kImportDelayRange))
            ->type_name("MS");
    CLI::Option* track_option =
        import_command
            ->add_option("--track", track,
                         "of a MIDI file, only the notes of track N (1 the first)")
            ->check(Decimal(kTrackRange))
            ->type_name("N");
    CLI::Option* import_type_option =
        import_command->add_option("-t,--type", import_type)->group(kNotListed);
    std::string channel;
    CLI::Option* channel_option =
        import_command
            ->add_option("--channel", channel,
                         "of a MIDI file, only the notes of channel N (1 to 16)")
            ->check(Decimal(kChannelRange))
            ->type_name("N");
    import_command
        ->add_option("--tune", import.import.tune,
                     "of a collection, the tune numbered N (1 the first) or named NAME")
        ->type_name("N|NAME");
    import_command
        ->add_option("--part", import.import.part,
                     "of a score, the part numbered N (1 the first) or named NAME")
        ->type_name("N|NAME");
    import_command->add_flag("--legato", import.import.legato,
                             "a note repeated at once sounds on as one (else each is heard)");
    import_command->add_flag("--list", import.list,
                             "list the tunes, tracks, channels or parts of INPUT instead");
    import_command->add_flag("--revised-octave", import.import.revised_default_octave,
                             "of a ringtone without o=, octave 4 rather than 6");
    import_command
        ->add_option(
            "--type-of-song", import.import.type_of_song,
            "the song's type of song (\"" + std::string(exporter::kDefaultTypeOfSong) + "\")")
        ->type_name("T");
    import_command->add_flag("-n,--no-clobber", import.no_clobber)->group(kNotListed);
    import_command->add_flag("-q,--quiet", import.quiet)->group(kNotListed);
    import_command->fallthrough();
    // What no option takes is told by itself, an unknown option first: CLI11 would name every
    // argument left over, a correct one among them.
    for (CLI::App* each : {&app, export_command, import_command, play_command}) {
        // Lets the parse succeed with arguments that nothing takes, and keeps them for LeftOver to
        // choose from.
        each->allow_extras();
    }
    try {
        app.parse(argc, argv);
        // remaining(true) gathers the leftovers of the subcommands as well as the program's.
        // Throwing inside the try sends them through the same handler as the parser's own errors,
        // so they get the same message form and exit code. A missing required argument is thrown
        // by the parse itself and is therefore told first.
        if (const std::string left = LeftOver(app.remaining(true)); !left.empty()) {
            throw CLI::ExtrasError(left, CLI::ExitCodes::ExtrasError);
        }
    } catch (const CLI::CallForHelp&) {
        // CLI11's help and version exceptions are kinds of ParseError too, so their handlers have
        // to stand before the general one; after it, asking for help would end as a usage error.
        out << Help(app);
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
    // With `-C ""` the string is empty but the count is 1, so the empty directory is passed on as
    // one that was given.
    if (!directory.empty() || app.count("-C") > 0) command.directory = directory;
    // The Speaker check ran on this same text in the parse, so the optional holds a value here.
    if (*speaker_option) command.speaker = *SpeakerNamed(speaker);
    if (*language_option) {
        // The parse lets through only cs and en, so whatever is not en is Czech.
        command.language = language == "en" ? screen::Language::English : screen::Language::Czech;
    }
    if (*midi_option) command.midi_in = midi_port;
    for (const auto& [option, action] : {std::pair{demo_songs, CommandLine::Action::DemoSongs},
                                         std::pair{list_midi, CommandLine::Action::ListMidi}}) {
        if (!*option) continue;
        // The action is still RunProgram unless the other of the two options has changed it.
        // `--demo-songs D --list-midi` sets DemoSongs in the first round and is refused in the
        // second, with --list-midi named in the message; either option beside a subcommand is
        // refused as well.
        if (command.action != CommandLine::Action::RunProgram || *export_command ||
            *import_command || *play_command) {
            err << "vrandolk: " << option->get_name() << " is a command of its own\nTry "
                << "'vrandolk --help'.\n";
            command.action = CommandLine::Action::Exit;
            command.exit_code = EX_USAGE;
            return command;
        }
        command.action = action;
    }
    if (*export_command) {
        command.action = CommandLine::Action::Export;
        // The Decimal check has already accepted the text, so the conversion has a value, and the
        // range fits an int. Without the option delay_ms stays empty and the song's own delay
        // holds; likewise the rate below keeps its default.
        if (*delay) options.delay_ms = static_cast<int>(*DecimalOf(delay_ms));
        if (*rate) options.rate_hz = static_cast<int>(*DecimalOf(rate_hz));
        if (*type_option) options.type = type;
    }
    if (*play_command) {
        command.action = CommandLine::Action::Play;
        if (*play_delay) play.delay_ms = static_cast<int>(*DecimalOf(play_delay_ms));
    }
    if (*import_command) {
        // Catches an OUTPUT given as an empty string as well as one left out.
        if (!import.list && import.output.empty()) {
            err << "vrandolk: OUTPUT is required (or --list)\nTry 'vrandolk --help'.\n";
            command.action = CommandLine::Action::Exit;
            command.exit_code = EX_USAGE;
            return command;
        }
        command.action = CommandLine::Action::Import;
        // The range ends at 65535, so the cast to 16 bits loses nothing.
        if (*import_delay)
            import.import.delay_ms = static_cast<std::uint16_t>(*DecimalOf(import_delay_ms));
        if (*track_option) import.import.track = static_cast<int>(*DecimalOf(track));
        if (*channel_option) import.import.channel = static_cast<int>(*DecimalOf(channel));
        if (*import_type_option) import.type = import_type;
    }
    return command;
}
