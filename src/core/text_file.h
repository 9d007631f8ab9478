// A line-oriented text file, named in the current directory, with the handle rules of the
// program: unbound, closed, open for reading or open for writing. The program tests its own
// opens and creates; every other operation is guarded and ends the process when it fails.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/text.h"

enum class FileState { Unbound, Closed, OpenForReading, OpenForWriting };

struct TextFileHandle {
    FileState state = FileState::Unbound;
    Text name;
    int descriptor = -1;
    // Read buffer: bytes read_at..read_end of `buffer` are not yet consumed.
    std::array<std::uint8_t, 512> buffer{};
    std::size_t read_at = 0;
    std::size_t read_end = 0;
};

// Gives the handle a name; it is then closed. Only for unbound or closed handles.
void BindFile(TextFileHandle& file, const Text& name);
// Both fail on an unbound handle; an open handle is closed first. A failed open leaves it closed.
bool OpenForReading(TextFileHandle& file);
bool CreateFile(TextFileHandle& file);
// Guarded operations.
void CloseFile(TextFileHandle& file);
void DeleteFile(TextFileHandle& file);
// The next byte without consuming it, or -1 at the end of the file.
int PeekByte(TextFileHandle& file);
// Consumes the byte PeekByte gave; only when that was not -1.
void SkipByte(TextFileHandle& file);
// Writes the text and CR LF at once.
void WriteLine(TextFileHandle& file, const Text& text);
