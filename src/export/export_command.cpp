#include "export/export_command.h"

#include <sysexits.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "export/audio_file.h"
#include "export/formats.h"
#include "export/notes_file.h"
#include "export/output_file.h"
#include "export/song_input.h"

namespace exporter {
namespace {

volatile std::sig_atomic_t interrupted = 0;

void Interrupt(int signal_number) { interrupted = signal_number; }

// Ctrl-C, a closed terminal and SIGTERM stop the export, unless the export was started with
// one of them ignored (nohup): that stays as it was.
void CatchInterrupts() {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction inherited {};
        if (::sigaction(signal_number, nullptr, &inherited) == 0 &&
            inherited.sa_handler == SIG_IGN) {
            continue;
        }
        std::signal(signal_number, Interrupt);
    }
}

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

// One line on a terminal, rewritten in place at most ten times a second.
class Progress {
public:
    Progress(const std::string& output, std::int64_t total, bool quiet)
        : shown_(!quiet && ::isatty(STDERR_FILENO) == 1), output_(output), total_(total) {}
    void Update(std::int64_t done) {
        if (!shown_) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        std::fprintf(stderr, "\rvrandolk: exporting %s: %3d %%", output_.c_str(),
                     static_cast<int>(100 * done / std::max<std::int64_t>(total_, 1)));
        std::fflush(stderr);
        written_ = true;
    }
    ~Progress() {
        if (written_) std::fprintf(stderr, "\r\033[K");
    }

private:
    bool shown_;
    bool written_ = false;
    std::string output_;
    std::int64_t total_;
    std::chrono::steady_clock::time_point last_{};
};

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
    Progress progress(options.output, SongSamples(song::PlaybackSteps(song), options.rate_hz),
                      options.quiet);
    return WriteAudio(
        output.descriptor(), output.name(), format, song, options.rate_hz,
        [&](std::int64_t done) {
            progress.Update(done);
            return interrupted == 0;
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
        if (interrupted != 0) {
            Say("export interrupted; " + options.output + " is not written");
            std::signal(interrupted, SIG_DFL);
            std::raise(interrupted);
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
