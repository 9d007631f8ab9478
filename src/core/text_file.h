// A line-oriented text file, named in the current directory, with the handle rules of the
// program: unbound, closed, open for reading or open for writing. The program tests its own
// opens and creates; every other operation is guarded: its failure comes back as a value, on
// which the program ends at once.
// Only a regular file is a file here: a directory, a FIFO, a device or a socket at the name
// fails an open for reading, so that no file can make the program wait or read for ever.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/byte_source.h"
#include "core/replacement.h"
#include "core/result.h"
#include "core/text.h"

// What ends every line written: CR LF.
inline constexpr std::string_view kLineEnd = "\r\n";

enum class FileState { Unbound, Closed, OpenForReading, OpenForWriting };

// Read, its bytes stream in a large block at a time. A failed read ends the bytes, as the file's
// end does, and is kept for ReadStatus: a reader asks it after each read.
struct TextFileHandle final : ByteSource {
    std::span<const std::uint8_t> Buffered() override;
    void Skip(std::size_t count) override { read_at += count; }

    FileState state = FileState::Unbound;
    // The program's names are texts; a path given on the command line may be longer.
    std::string name;
    int descriptor = -1;
    // What CreateReplacement writes, put in place when the handle is closed.
    Replacement replacement;
    // Read buffer: bytes read_at..read_end of `buffer` are not yet consumed. A large block, so
    // that a long file is read in a few calls.
    std::array<std::uint8_t, 64 * 1024> buffer{};
    std::size_t read_at = 0;
    std::size_t read_end = 0;
    // What is read of the file ends here, as if the file did; `cut` tells that it had more.
    std::uint64_t read_limit = UINT64_MAX;
    std::uint64_t read_total = 0;
    bool cut = false;
    std::optional<Failure> read_failure;
};

// Gives the handle a name; it is then closed. Only for unbound or closed handles.
void BindFile(TextFileHandle& file, std::string_view name);
inline void BindFile(TextFileHandle& file, const Text& name) { BindFile(file, name.view()); }
// Reads of the handle's next opens end after kLargestInputBytes: a song file's. What says that
// a file was cut there.
inline void LimitToSong(TextFileHandle& file) { file.read_limit = kLargestInputBytes; }
std::string CutSongLine(std::string_view name);
// Opens the handle for reading the process's standard input, named "-".
Status OpenStandardInput(TextFileHandle& file);
// The opens give whether they opened the file (errno says why not), which the program tests
// itself, or the failure of the close of an open handle, which each closes first and which is
// guarded. They fail on an unbound handle; a failed open leaves it closed.
Result<bool> OpenForReading(TextFileHandle& file);
// The file is the program's own (the working file): what else has its name, a link, a FIFO, a
// device or a socket, is replaced by a new regular file, never written through; a directory
// there fails the create.
Result<bool> CreateFile(TextFileHandle& file);
// Creates what replaces the file of the handle's name as a whole when it is closed, so that a
// failure on the way leaves the old file as it was. Fails where the plain create would (the
// file may not be written, or is no regular file); writes through a symbolic link to its
// target, and the new file keeps the old one's permission bits.
// With `own_file` (the working file, rewritten at every edit) the copy replaces whatever stands
// at the name, never through a link, and goes to the disk only with a SyncToDisk.
Result<bool> CreateReplacement(TextFileHandle& file, bool own_file = false);
// Guarded: the closed file of the handle's name flushed to the disk, with its directory entry.
Status SyncToDisk(const TextFileHandle& file);
// Guarded operations. Closing a replacement flushes it to the disk and puts it in place; a
// replacement that cannot take its place fails `unplaced`, as its create would have.
Status CloseFile(TextFileHandle& file);
Status DeleteFile(TextFileHandle& file);
// Writes the text and CR LF at once.
Status WriteLine(TextFileHandle& file, const Text& text);
// Writes lines already ended, all at once: a whole file.
Status WriteLines(TextFileHandle& file, std::string_view lines);
// The failure of a read since the open, if one failed.
Status ReadStatus(const TextFileHandle& file);

// For tests: every call to the system on a file asks this first, with the operation's name as
// an error line gives it and the file's name; a non-zero answer fails the call with that error
// number. Null: no call fails but by itself.
using FileFault = int (*)(std::string_view operation, std::string_view name);
void SetFileFault(FileFault fault);
// What the hook answers for a call on `name` (0 without one), and the hook as a replacement's
// check for `name`: for files written without a handle (an export).
int AskFileFault(std::string_view operation, std::string_view name);
ReplacementCallCheck FileFaultCheck(std::string name);
