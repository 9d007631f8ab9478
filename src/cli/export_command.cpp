#include "cli/export_command.h"

#include <sysexits.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "export/audio_file.h"
#include "export/formats.h"
#include "export/notes_file.h"
#include "cli/output_file.h"
#include "cli/song_input.h"

namespace exporter {
namespace {

// The format --type names, else the one of OUTPUT's extension; none, with a message, else.
std::optional<Format> FormatOf(const ExportOptions& options) {
    if (options.type) {
        const auto format = FormatNamed(*options.type);
        if (!format) {
            Say(UnknownFormat(*options.type, FormatList()));
        }
        return format;
    }
    if (options.output == kStandardStream) {
        Say("standard output has no extension: give its format with --type");
        return std::nullopt;
    }
    const auto format = FormatOfName(options.output);
    if (!format) {
        Say(UnknownFormat(options.output, FormatList()));
    }
    return format;
}

// Renders and writes; false with a message when it failed, or when interrupted.
bool Write(Format format, const song::Song& song, const ExportOptions& options,
           const OutputFile& output, std::string& message) {
    if (!IsAudio(format)) {
        const NotesFile notes = NotesFileOf(format, song, options.output);
        if (!options.quiet) {
            for (const std::string& warning : notes.warnings) Say(warning);
        }
        if (output.Write(notes.bytes)) return true;
        message = Reason(errno);
        return false;
    }
    const std::int64_t total =
        std::max<std::int64_t>(SongSamples(song::PlaybackSteps(song), options.rate_hz), 1);
    ProgressLine progress(options.quiet);
    return WriteAudio(
        output.descriptor(), output.name(), format, song, options.rate_hz,
        [&](std::int64_t done) {
            progress.Show("\rvrandolk: exporting %s: %3d %%", options.output.c_str(),
                          static_cast<int>(100 * done / total));
            return Interruption() == 0;
        },
        message);
}

int Export(const song::Song& song, Format format, const ExportOptions& options) {
    OutputFile output;
    if (!output.Open(options.output, options.no_clobber)) {
        Say("cannot create " + options.output + ": " + Reason(errno));
        return EX_CANTCREAT;
    }
    CatchInterrupts();
    std::string message;
    if (!Write(format, song, options, output, message)) {
        output.Abandon();
        if (Interruption() != 0) {
            Say("export interrupted; " + options.output + " is not written");
            EndByInterruption();
        }
        Say("cannot write " + options.output + ": " + message);
        return EX_IOERR;
    }
    return output.Finish();
}

}  // namespace

int RunExport(const ExportOptions& options) {
    const auto format = FormatOf(options);
    if (!format) return EX_USAGE;
    if (!TakesRate(*format, options.rate_hz)) {
        Say("an MP3 cannot have " + std::to_string(options.rate_hz) +
            " samples a second; it takes " + std::string(Mp3Rates()));
        return EX_USAGE;
    }
    if (IsSameFile(options.song, options.output)) {
        Say(options.output + " is the song " + options.song +
            " itself; the export would write over it");
        return EX_USAGE;
    }
    std::optional<song::Song> song = ReadSongFile(options.song);
    if (!song) return EX_NOINPUT;
    if (options.delay_ms) song->delay_ms = static_cast<std::uint16_t>(*options.delay_ms);
    return Export(*song, *format, options);
}

}  // namespace exporter
