/*
 * Exports a song in two stages. RunExport settles the format, the rate and the song, and returns a
 * usage or input error before the output is opened; Export then opens it, has Write fill it, and
 * either finishes or abandons it. Audio is written in the course of rendering, with progress
 * shown, while other formats are made whole in memory first.
 */
#include "cli/export_command.h"

#include <sysexits.h>

#include <algorithm>
#include <cerrno>

#include "cli/format_of.h"
#include "cli/output_file.h"
#include "cli/song_input.h"
#include "export/audio_file.h"
#include "export/formats.h"

namespace exporter {
namespace {

// Renders or writes the file: a failure, with the system's error number or what failed, and
// when interrupted.
Status Write(const Format& format, const song::Song& song, const ExportOptions& options,
             const OutputFile& output) {
    if (!format.audio) {
        const MadeFile made = format.write(song, options.output);
        if (!options.quiet) {
            for (const std::string& warning : made.warnings) Say(warning);
        }
        if (output.Write(made.bytes)) return Done{};
        return FileFailure("write", output.name(), errno);
    }
    // At least 1, since the progress below divides by it and a song without steps may have no
    // samples.
    const std::int64_t total =
        std::max<std::int64_t>(SongSamples(song::PlaybackSteps(song), options.rate_hz), 1);
    ProgressLine progress(options.quiet);
    return WriteAudio(output.descriptor(), output.name(), format, song, options.rate_hz,
                      [&](std::int64_t done) {
                          // With 441000 of 882000 samples done this shows 50 %. The value returned
                          // turns false once there has been an interruption.
                          progress.Show("\rvrandolk: exporting %s: %3d %%", options.output.c_str(),
                                        static_cast<int>(100 * done / total));
                          return Interruption() == 0;
                      });
}

int Export(const song::Song& song, const Format& format, const ExportOptions& options) {
    OutputFile output;
    if (!output.Open(options.output, options.no_clobber)) {
        Say("cannot create " + options.output + ": " + Reason(errno));
        return EX_CANTCREAT;
    }
    CatchInterrupts();
    if (const Status written = Write(format, song, options, output); !written) {
        output.Abandon();
        // An interrupted write also arrives as a failure, so this is asked before the failure is
        // put into words.
        if (Interruption() != 0) {
            Say("export interrupted; " + options.output + " is not written");
            EndByInterruption();
        }
        const Failure& failure = written.failure();
        // An error number of 0 means the system gave no reason, and the failure's own message is
        // told.
        Say("cannot write " + options.output + ": " +
            (failure.error_number != 0 ? Reason(failure.error_number) : failure.message));
        return EX_IOERR;
    }
    return output.Finish();
}

}  // namespace

int RunExport(const ExportOptions& options) {
    const Format* format = FormatOf(options.type, options.output, Way::Out);
    if (format == nullptr) return EX_USAGE;
    if (!TakesRate(*format, options.rate_hz)) {
        Say("an " + std::string(format->label) + " cannot have " + std::to_string(options.rate_hz) +
            " samples a second; it takes " + RatesOf(*format, " or "));
        return EX_USAGE;
    }
    if (IsSameFile(options.song, options.output)) {
        Say(options.output + " is the song " + options.song +
            " itself; the export would write over it");
        return EX_USAGE;
    }
    std::optional<song::Song> song = ReadSongFile(options.song);
    if (!song) return EX_NOINPUT;
    // Only the copy in memory changes; the song file keeps its delay.
    if (options.delay_ms) song->delay_ms = static_cast<std::uint16_t>(*options.delay_ms);
    return Export(*song, *format, options);
}

}  // namespace exporter
