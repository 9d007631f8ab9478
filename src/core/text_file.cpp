#include "core/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/fatal.h"

namespace {

// A write that stores fewer bytes than asked, a full disk among them.
constexpr int kDiskFullError = 101;

std::string PathOf(const TextFileHandle& file) { return std::string(file.name.view()); }

[[noreturn]] void Fail(int error_number, const char* operation, const TextFileHandle& file) {
    RuntimeError(error_number, std::string(operation) + " " + PathOf(file));
}

// Closing before a reopen is part of the open.
void CloseIfOpen(TextFileHandle& file) {
    if (file.state == FileState::OpenForReading || file.state == FileState::OpenForWriting) {
        CloseFile(file);
    }
}

bool Open(TextFileHandle& file, int flags, FileState opened) {
    if (file.state == FileState::Unbound) return false;
    CloseIfOpen(file);
    const int descriptor = ::open(PathOf(file).c_str(), flags | O_CLOEXEC, 0666);
    if (descriptor < 0) return false;
    struct stat info {};
    if (opened == FileState::OpenForReading &&
        (::fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode))) {
        ::close(descriptor);  // a directory is no text file
        return false;
    }
    file.descriptor = descriptor;
    file.state = opened;
    file.read_at = file.read_end = 0;
    return true;
}

}  // namespace

void BindFile(TextFileHandle& file, const Text& name) {
    file.name = name;
    file.state = FileState::Closed;
}

bool OpenForReading(TextFileHandle& file) {
    return Open(file, O_RDONLY, FileState::OpenForReading);
}

bool CreateFile(TextFileHandle& file) {
    return Open(file, O_WRONLY | O_CREAT | O_TRUNC, FileState::OpenForWriting);
}

void CloseFile(TextFileHandle& file) {
    if (file.state != FileState::OpenForReading && file.state != FileState::OpenForWriting) {
        Fail(EBADF, "close", file);
    }
    const int result = ::close(file.descriptor);
    file.descriptor = -1;
    file.state = FileState::Closed;
    if (result != 0) Fail(errno, "close", file);
}

void DeleteFile(TextFileHandle& file) {
    if (::unlink(PathOf(file).c_str()) != 0) Fail(errno, "delete", file);
}

int PeekByte(TextFileHandle& file) {
    if (file.state != FileState::OpenForReading) Fail(EBADF, "read", file);
    if (file.read_at == file.read_end) {
        ssize_t got;
        do {
            got = ::read(file.descriptor, file.buffer.data(), file.buffer.size());
        } while (got < 0 && errno == EINTR);
        if (got < 0) Fail(errno, "read", file);
        file.read_at = 0;
        file.read_end = static_cast<std::size_t>(got);
        if (got == 0) return -1;
    }
    return file.buffer[file.read_at];
}

void SkipByte(TextFileHandle& file) { ++file.read_at; }

void WriteLine(TextFileHandle& file, const Text& text) {
    if (file.state != FileState::OpenForWriting) Fail(EBADF, "write", file);
    std::array<char, Text::kCapacity + 2> line;
    const std::string_view chars = text.view();
    std::copy(chars.begin(), chars.end(), line.begin());
    line[chars.size()] = '\r';
    line[chars.size() + 1] = '\n';
    const std::size_t length = chars.size() + 2;
    std::size_t written = 0;
    while (written < length) {
        const ssize_t put = ::write(file.descriptor, line.data() + written, length - written);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno != ENOSPC) Fail(errno, "write", file);
        if (put <= 0) Fail(kDiskFullError, "write", file);
        written += static_cast<std::size_t>(put);
    }
}
