#include "cli/help_text.h"

#include <algorithm>
#include <string_view>

#include "export/formats.h"

namespace {

using exporter::Way;

constexpr std::string_view kUsage =
    "Usage: vrandolk [-C DIR] [--fullscreen] [--lang LANG] [--announce] [--speaker SPEAKER]\n"
    "                [--midi-in [PORT]]\n"
    "       vrandolk [-C DIR] play SONG.raw [--delay MS] [--speaker SPEAKER] [--loop] [-q]\n"
    "       vrandolk [-C DIR] export SONG.raw OUTPUT [-t TYPE] [--delay MS] [--rate HZ] [-n] [-q]\n"
    "       vrandolk [-C DIR] import INPUT OUTPUT.raw [-t TYPE] [--delay MS] [--tune N|NAME]\n"
    "                [--track N] [--channel N] [--part N|NAME] [--legato] [-n] [-q]\n"
    "       vrandolk [-C DIR] import --list INPUT [-t TYPE]\n"
    "       vrandolk [-C DIR] --demo-songs DIR\n"
    "       vrandolk --list-midi\n"
    "Melodies on a PC-speaker square wave. Without arguments the program starts in its window\n"
    "and keeps its files in the current directory.\n"
    "\n";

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

// "  -C, --directory DIR", "      --fullscreen": an option as its line of the help begins.
std::string OptionStart(const CLI::Option& option) {
    const auto& shorts = option.get_snames();
    std::string start = shorts.empty() ? "      " : "  -" + shorts.front() + ", ";
    start += "--" + option.get_lnames().front();
    const std::string type = option.get_type_name();
    return type.empty() ? start : start + " " + type;
}

// The options of `app` with their descriptions, in the order they were made; a command's own
// -h is the program's.
std::string OptionsHelp(const CLI::App& app) {
    std::string help;
    for (const CLI::Option* option : app.get_options()) {
        if (option->get_group() == kNotListed || option->get_lnames().empty()) continue;
        if (app.get_parent() != nullptr && option == app.get_help_ptr()) continue;
        help += Entry(OptionStart(*option), option->get_description());
    }
    return help;
}

// "  export SONG OUTPUT" and what it does, then its options.
std::string CommandHelp(const CLI::App& command) {
    std::string start = "  " + command.get_name();
    for (const CLI::Option* option : command.get_options()) {
        if (option->get_lnames().empty() && option->get_snames().empty()) {
            start += " " + option->get_name();  // a positional argument
        }
    }
    return Entry(start, command.get_description()) + OptionsHelp(command);
}

}  // namespace

// The help: the usage, every option and command as it describes itself, and the formats from
// their table.
std::string Help(const CLI::App& app) {
    std::string help = std::string(kUsage) + OptionsHelp(app);
    for (const char* name : {"play", "export", "import"})
        help += CommandHelp(*app.get_subcommand(name));
    help +=
        "\nFormats, by the file's extension or -t TYPE (in: import reads it; out: export "
        "writes it):\n";
    for (const exporter::Format& format : exporter::Formats()) {
        help += Entry(FormatStart(format), format.help);
    }
    return help;
}
