/*
 * Makes a song file of a melody, or lists what the input holds. RunImport reads the whole input
 * into memory, and ImportSong turns it into a song there, so the output is opened only once the
 * import has succeeded and broken input leaves it untouched.
 */
#include "cli/import_command.h"

#include <fcntl.h>
#include <sysexits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "cli/format_of.h"
#include "cli/output_file.h"
#include "core/byte_source.h"
#include "core/replacement.h"
#include "export/broken_input.h"
#include "export/collection.h"
#include "song/song_format.h"

namespace exporter {
namespace {

// The whole input; false with errno set, EFBIG for one too large to be a melody.
bool ReadInput(const std::string& path, std::string& bytes) {
    // Standard input is used as it is; only a named file is opened here, and only that one is
    // closed again.
    const int descriptor =
        path == kStandardStream ? STDIN_FILENO : OpenRegularFile(path.c_str(), O_RDONLY);
    if (descriptor < 0) return false;
    char block[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(descriptor, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        // Three ends meet here: a read error, the end of the input (0 bytes) and a block that
        // would pass the limit. Only the end gives true; an input of exactly kLargestInputBytes is
        // still accepted.
        if (got <= 0 || bytes.size() + static_cast<std::size_t>(got) > kLargestInputBytes) {
            const int error = got < 0 ? errno : got > 0 ? EFBIG : 0;
            if (descriptor != STDIN_FILENO) ::close(descriptor);
            // Set after close, which may change errno itself.
            errno = error;
            return got == 0;
        }
        bytes.append(block, static_cast<std::size_t>(got));
    }
}

// What the input holds to pick from, a line each on standard output; an input of one melody
// is one line.
int ListInput(const std::string& name, std::string_view bytes, const Format& format) {
    Result<std::vector<std::string>> lines = std::vector<std::string>{};
    // A format without a lister of its own is read as one melody, with default options, and listed
    // under number 1.
    if (format.list != nullptr) {
        lines = format.list(bytes);
    } else if (const Result<Melody> melody = format.read(bytes, ImportOptions{})) {
        lines = std::vector<std::string>{"1 " + melody->title + ": " +
                                         NotesAndRange(melody->notes).value_or("no notes")};
    } else {
        lines = melody.failure();
    }
    if (!lines) {
        Say(name + ": " + WhereAndWhy(lines.failure()));
        return EX_DATAERR;
    }
    std::string text;
    for (const std::string& line : *lines) text += line + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    // fwrite may only fill the buffer, so a failed write can first show when it is flushed.
    return std::fflush(stdout) == 0 ? 0 : EX_IOERR;
}

}  // namespace

int RunImport(const ImportCommand& command) {
    const Format* format = FormatOf(command.type, command.input, Way::In);
    if (format == nullptr) return EX_USAGE;
    if (IsSameFile(command.input, command.output)) {
        Say(command.output + " is the input " + command.input +
            " itself; the import would write over it");
        return EX_USAGE;
    }
    std::string bytes;
    if (!ReadInput(command.input, bytes)) {
        Say("cannot read " + command.input + ": " +
            (errno == EFBIG ? std::string("too large for a melody") : Reason(errno)));
        return EX_NOINPUT;
    }
    // Listing ends here, before the import and before an output is opened.
    if (command.list) return ListInput(command.input, bytes, *format);
    const Result<Imported> imported = ImportSong(bytes, *format, command.import);
    if (!imported) {
        Say(command.input + ": " + WhereAndWhy(imported.failure()));
        return EX_DATAERR;
    }
    if (!command.quiet) {
        for (const std::string& warning : ImportWarnings(*imported, command.input)) Say(warning);
    }
    OutputFile output;
    if (!output.Open(command.output, command.no_clobber)) {
        Say("cannot create " + command.output + ": " + Reason(errno));
        return EX_CANTCREAT;
    }
    if (!output.Write(song::EncodeSong(imported->song))) {
        // Kept before Abandon, whose own calls may change errno.
        const int error = errno;
        output.Abandon();
        Say("cannot write " + command.output + ": " + Reason(error));
        return EX_IOERR;
    }
    return output.Finish();
}

}  // namespace exporter
