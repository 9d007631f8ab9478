#include "core/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/console.h"

namespace {

FileFault fault_hook = nullptr;

// Every system call of the layer: the test's hook first, then the call.
template <typename Call>
auto System(std::string_view operation, const TextFileHandle& file, Call call) {
    if (fault_hook != nullptr) {
        if (const int error = fault_hook(operation, file.name)) {
            errno = error;
            return decltype(call())(-1);
        }
    }
    return call();
}

Failure Fail(int error_number, const char* operation, const TextFileHandle& file) {
    return FileFailure(operation, file.name, error_number);
}

void StartReading(TextFileHandle& file) {
    file.read_at = file.read_end = 0;
    file.read_total = 0;
    file.cut = false;
    file.read_failure.reset();
}

// The next block, at most what is left below the limit; at the limit, a byte more tells whether
// the file goes on, which is then not read.
std::size_t ReadBlock(TextFileHandle& file) {
    const std::uint64_t left = file.read_limit - file.read_total;
    const std::size_t wanted =
        left == 0 ? 1 : static_cast<std::size_t>(std::min<std::uint64_t>(left, file.buffer.size()));
    ssize_t got;
    do {
        got = System("read", file,
                     [&] { return ::read(file.descriptor, file.buffer.data(), wanted); });
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        file.read_failure = Fail(errno, "read", file);
        return 0;
    }
    if (left == 0) {
        file.cut = got > 0;
        return 0;
    }
    file.read_total += static_cast<std::uint64_t>(got);
    return static_cast<std::size_t>(got);
}

// Closing before a reopen is part of the open.
Status CloseIfOpen(TextFileHandle& file) {
    if (file.state == FileState::OpenForReading || file.state == FileState::OpenForWriting) {
        return CloseFile(file);
    }
    return Done{};
}

template <typename OpenCall>
Result<bool> Open(TextFileHandle& file, FileState opened, const char* operation,
                  OpenCall open_call) {
    if (file.state == FileState::Unbound) return false;
    if (Status closed = CloseIfOpen(file); !closed) return closed.failure();
    const std::string path = file.name;
    const int descriptor = System(operation, file, [&] { return open_call(path.c_str()); });
    if (descriptor < 0) return false;
    file.descriptor = descriptor;
    file.state = opened;
    StartReading(file);
    return true;
}

// The copy is complete: it is flushed, takes the old file's place and is closed. A failed flush
// is a failed write (a full disk gives 101); a copy that cannot take its place fails as its
// create would; once the copy is in place nothing removes it.
Status Finish(TextFileHandle& file) {
    const ReplacementStep failed = FinishReplacement(file.replacement, FileFaultCheck(file.name));
    const int error = errno;
    switch (failed) {
        case ReplacementStep::Flush:
        case ReplacementStep::FlushDirectory:
            return Fail(ErrorNumberOfWrite(error), "flush", file);
        case ReplacementStep::Place: {
            Failure unplaced = Fail(error, "place", file);
            unplaced.unplaced = true;
            return unplaced;
        }
        case ReplacementStep::Close:
            return Fail(error, "close", file);
        case ReplacementStep::Done:
            break;
    }
    return Done{};
}

}  // namespace

void SetFileFault(FileFault fault) { fault_hook = fault; }

int AskFileFault(std::string_view operation, std::string_view name) {
    return fault_hook != nullptr ? fault_hook(operation, name) : 0;
}

ReplacementCallCheck FileFaultCheck(std::string name) {
    if (fault_hook == nullptr) return {};
    return [name = std::move(name)](std::string_view call) { return fault_hook(call, name); };
}

std::string CutSongLine(std::string_view name) {
    return std::string(name) + " is longer than a song can be: only its first " +
           std::to_string(kLargestInputBytes >> 20) + " MiB were read";
}

void BindFile(TextFileHandle& file, std::string_view name) {
    file.name = name;
    file.state = FileState::Closed;
}

Status OpenStandardInput(TextFileHandle& file) {
    if (Status closed = CloseIfOpen(file); !closed) return closed;
    file.name.assign(1, '-');  // not from a literal: g++ 12 warns falsely of an overlap there
    file.descriptor = STDIN_FILENO;
    file.state = FileState::OpenForReading;
    StartReading(file);
    return Done{};
}

Result<bool> OpenForReading(TextFileHandle& file) {
    return Open(file, FileState::OpenForReading, "open",
                [](const char* path) { return OpenRegularFile(path, O_RDONLY); });
}

Result<bool> CreateFile(TextFileHandle& file) {
    return Open(file, FileState::OpenForWriting, "create", CreateOwnFile);
}

Result<bool> CreateReplacement(TextFileHandle& file, bool own_file) {
    if (file.state == FileState::Unbound) return false;
    if (Status closed = CloseIfOpen(file); !closed) return closed.failure();
    if (!StartReplacement(file.name, file.replacement, FileFaultCheck(file.name), false,
                          own_file)) {
        return false;
    }
    file.descriptor = file.replacement.descriptor;
    file.state = FileState::OpenForWriting;
    return true;
}

Status CloseFile(TextFileHandle& file) {
    if (file.state != FileState::OpenForReading && file.state != FileState::OpenForWriting) {
        return Fail(EBADF, "close", file);
    }
    file.state = FileState::Closed;
    if (file.replacement.descriptor >= 0) {
        file.descriptor = -1;
        return Finish(file);
    }
    const int descriptor = std::exchange(file.descriptor, -1);
    if (System("close", file, [&] { return ::close(descriptor); }) != 0) {
        return Fail(errno, "close", file);
    }
    return Done{};
}

Status DeleteFile(TextFileHandle& file) {
    const std::string path = file.name;
    if (System("delete", file, [&] { return ::unlink(path.c_str()); }) != 0) {
        return Fail(errno, "delete", file);
    }
    return Done{};
}

Status SyncToDisk(const TextFileHandle& file) {
    const std::string path = file.name;
    if (System("flush", file, [&] { return ::SyncToDisk(path); }) != 0) {
        return Fail(ErrorNumberOfWrite(errno), "flush", file);
    }
    return Done{};
}

Status ReadStatus(const TextFileHandle& file) {
    if (file.read_failure) return *file.read_failure;
    return Done{};
}

std::span<const std::uint8_t> TextFileHandle::Buffered() {
    TextFileHandle& file = *this;
    if (file.read_failure) return {};
    if (file.state != FileState::OpenForReading) {
        file.read_failure = Fail(EBADF, "read", file);
        return {};
    }
    if (file.read_at == file.read_end && !file.cut) {
        file.read_at = 0;
        file.read_end = ReadBlock(file);
        // A long file keeps the program here for a while; a closed window must still end it.
        platform::ServeWhileBusy();
    }
    return {file.buffer.data() + file.read_at, file.read_end - file.read_at};
}

Status WriteLine(TextFileHandle& file, const Text& text) {
    std::array<char, Text::kCapacity + kLineEnd.size()> line;
    const std::string_view chars = text.view();
    std::copy(kLineEnd.begin(), kLineEnd.end(),
              std::copy(chars.begin(), chars.end(), line.begin()));
    return WriteLines(file, {line.data(), chars.size() + kLineEnd.size()});
}

Status WriteLines(TextFileHandle& file, std::string_view lines) {
    if (file.state != FileState::OpenForWriting) return Fail(EBADF, "write", file);
    const std::size_t length = lines.size();
    std::size_t written = 0;
    while (written < length) {
        const ssize_t put = System("write", file, [&] {
            return ::write(file.descriptor, lines.data() + written, length - written);
        });
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return Fail(ErrorNumberOfWrite(errno), "write", file);
        if (put == 0) return Fail(kDiskFullError, "write", file);  // nothing stored
        written += static_cast<std::size_t>(put);
    }
    return Done{};
}
