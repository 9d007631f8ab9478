#include "cli/import_command.h"

#include <fcntl.h>
#include <sysexits.h>
#include <unistd.h>

#include <cerrno>

#include "cli/format_of.h"
#include "cli/output_file.h"
#include "core/byte_source.h"
#include "core/replacement.h"
#include "export/broken_input.h"
#include "song/song_format.h"

namespace exporter {
namespace {

// The whole input; false with errno set, EFBIG for one too large to be a melody.
bool ReadInput(const std::string& path, std::string& bytes) {
    const int descriptor =
        path == kStandardStream ? STDIN_FILENO : OpenRegularFile(path.c_str(), O_RDONLY);
    if (descriptor < 0) return false;
    char block[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(descriptor, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || bytes.size() + static_cast<std::size_t>(got) > kLargestInputBytes) {
            const int error = got < 0 ? errno : got > 0 ? EFBIG : 0;
            if (descriptor != STDIN_FILENO) ::close(descriptor);
            errno = error;
            return got == 0;
        }
        bytes.append(block, static_cast<std::size_t>(got));
    }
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
        const int error = errno;
        output.Abandon();
        Say("cannot write " + command.output + ": " + Reason(error));
        return EX_IOERR;
    }
    return output.Finish();
}

}  // namespace exporter
