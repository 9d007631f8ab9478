#include "core/text_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "core/fatal.h"
#include "platform/console.h"

namespace {

FileFault fault_hook = nullptr;

// Every system call of the layer: the test's hook first, then the call.
template <typename Call>
auto System(std::string_view operation, const TextFileHandle& file, Call call) {
    if (fault_hook != nullptr) {
        if (const int error = fault_hook(operation, file.name.view())) {
            errno = error;
            return decltype(call())(-1);
        }
    }
    return call();
}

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

// Opens without waiting for the other end of a FIFO; what is opened must be a regular file,
// or the open fails as for a missing file.
int OpenRegular(const char* path, int flags, mode_t* mode = nullptr) {
    const int descriptor = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (descriptor < 0) return -1;
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        errno = EINVAL;
        return -1;
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    if (mode != nullptr) *mode = info.st_mode & 0777;
    return descriptor;
}

bool Open(TextFileHandle& file, int flags, FileState opened, const char* operation) {
    if (file.state == FileState::Unbound) return false;
    CloseIfOpen(file);
    const std::string path = PathOf(file);
    const int descriptor =
        System(operation, file, [&] { return OpenRegular(path.c_str(), flags); });
    if (descriptor < 0) return false;
    file.descriptor = descriptor;
    file.state = opened;
    file.read_at = file.read_end = 0;
    return true;
}

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What a name stands for: symbolic links followed to the file they name, which need not exist
// yet (a create makes it). False when a link cannot be read, or there are too many.
bool FollowLinks(const TextFileHandle& file, std::string& path) {
    constexpr int kMostLinks = 40;  // as the system's own lookup allows
    for (int links = 0; links <= kMostLinks; ++links) {
        struct stat info {};
        if (System("link", file, [&] { return ::lstat(path.c_str(), &info); }) != 0) {
            return errno == ENOENT;
        }
        if (!S_ISLNK(info.st_mode)) return true;
        std::array<char, PATH_MAX> target{};
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) == target.size()) return false;
        const std::string_view to(target.data(), static_cast<std::size_t>(length));
        path = to.front() == '/' ? std::string(to) : DirectoryOf(path) + "/" + std::string(to);
    }
    return false;
}

// The permission bits a new file of this name gets: those of the file it replaces, or what a
// plain create would give. False when the plain create would fail: the file may not be
// written, or is no regular file.
bool ModeOfReplaced(const TextFileHandle& file, const std::string& path, mode_t& mode) {
    const int descriptor =
        System("check", file, [&] { return OpenRegular(path.c_str(), O_WRONLY, &mode); });
    if (descriptor >= 0) {
        ::close(descriptor);
        return true;
    }
    if (errno != ENOENT) return false;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
    return true;
}

// A flush that fails is a write that fails: a full disk gives 101.
template <typename Call>
void FlushOrFail(const TextFileHandle& file, Call flush) {
    if (System("flush", file, flush) != 0) Fail(ErrorNumberOfWrite(errno), "flush", file);
}

int SyncDirectory(const std::string& directory) {
    const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return -1;
    const int synced = ::fsync(descriptor);
    const int error = errno;
    ::close(descriptor);
    errno = error;
    return synced;
}

// The copy is complete and closed: it takes the replaced file's place, and the directory entry
// goes to the disk too, so that a power cut after the save finds the new file.
void PutReplacementInPlace(TextFileHandle& file) {
    const std::string copy = std::exchange(file.copy_path, {});
    const std::string replaced = std::exchange(file.replaced_path, {});
    if (System("rename", file, [&] { return ::rename(copy.c_str(), replaced.c_str()); }) != 0) {
        AbortOnDiskError();  // as when the file cannot be created
    }
    RemoveOnFailure({});
    FlushOrFail(file, [&] { return SyncDirectory(DirectoryOf(replaced)); });
}

}  // namespace

void SetFileFault(FileFault fault) { fault_hook = fault; }

void BindFile(TextFileHandle& file, const Text& name) {
    file.name = name;
    file.state = FileState::Closed;
}

bool OpenForReading(TextFileHandle& file) {
    return Open(file, O_RDONLY, FileState::OpenForReading, "open");
}

void OpenBytes(TextFileHandle& file, std::string_view bytes) {
    CloseIfOpen(file);
    file.in_memory = true;
    file.bytes = {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
    file.state = FileState::OpenForReading;
    file.read_at = 0;
}

bool CreateFile(TextFileHandle& file) {
    return Open(file, O_WRONLY | O_CREAT | O_TRUNC, FileState::OpenForWriting, "create");
}

bool CreateReplacement(TextFileHandle& file) {
    if (file.state == FileState::Unbound) return false;
    CloseIfOpen(file);
    std::string replaced = PathOf(file);
    mode_t mode = 0;
    if (!FollowLinks(file, replaced) || !ModeOfReplaced(file, replaced, mode)) return false;
    // A hidden name of its own beside the file: no file of the user's is ever taken for it.
    std::string copy = DirectoryOf(replaced) + "/." + BaseOf(replaced) + ".XXXXXX";
    const int descriptor =
        System("create", file, [&] { return ::mkostemp(copy.data(), O_CLOEXEC); });
    if (descriptor < 0) return false;
    if (System("mode", file, [&] { return ::fchmod(descriptor, mode); }) != 0) {
        ::close(descriptor);
        ::unlink(copy.c_str());
        return false;
    }
    RemoveOnFailure(copy);
    file.descriptor = descriptor;
    file.state = FileState::OpenForWriting;
    file.replaced_path = std::move(replaced);
    file.copy_path = std::move(copy);
    return true;
}

void CloseFile(TextFileHandle& file) {
    if (file.state != FileState::OpenForReading && file.state != FileState::OpenForWriting) {
        Fail(EBADF, "close", file);
    }
    if (file.in_memory) {
        file.in_memory = false;
        file.bytes = {};
        file.state = FileState::Closed;
        return;
    }
    const bool replacement = !file.copy_path.empty();
    if (replacement) FlushOrFail(file, [&] { return ::fsync(file.descriptor); });
    const int descriptor = std::exchange(file.descriptor, -1);
    file.state = FileState::Closed;
    if (System("close", file, [&] { return ::close(descriptor); }) != 0) {
        Fail(errno, "close", file);
    }
    if (replacement) PutReplacementInPlace(file);
}

void DeleteFile(TextFileHandle& file) {
    const std::string path = PathOf(file);
    if (System("delete", file, [&] { return ::unlink(path.c_str()); }) != 0) {
        Fail(errno, "delete", file);
    }
}

std::span<const std::uint8_t> BufferedBytes(TextFileHandle& file) {
    if (file.state != FileState::OpenForReading) Fail(EBADF, "read", file);
    if (file.in_memory) return file.bytes.subspan(file.read_at);
    if (file.read_at == file.read_end) {
        ssize_t got;
        do {
            got = System("read", file, [&] {
                return ::read(file.descriptor, file.buffer.data(), file.buffer.size());
            });
        } while (got < 0 && errno == EINTR);
        if (got < 0) Fail(errno, "read", file);
        file.read_at = 0;
        file.read_end = static_cast<std::size_t>(got);
        // A long file keeps the program here for a while; a closed window must still end it.
        ServeWhileBusy();
    }
    return {file.buffer.data() + file.read_at, file.read_end - file.read_at};
}

void SkipBytes(TextFileHandle& file, std::size_t count) { file.read_at += count; }

int PeekByte(TextFileHandle& file) {
    const auto bytes = BufferedBytes(file);
    return bytes.empty() ? -1 : bytes.front();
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
        const ssize_t put = System("write", file, [&] {
            return ::write(file.descriptor, line.data() + written, length - written);
        });
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) Fail(ErrorNumberOfWrite(errno), "write", file);
        if (put == 0) Fail(kDiskFullError, "write", file);  // nothing stored
        written += static_cast<std::size_t>(put);
    }
}
