#include "core/replacement.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <random>
#include <utility>

namespace {

// The check first, then the call.
template <typename Call>
auto Checked(const ReplacementCallCheck& check, std::string_view name, Call call) {
    if (check) {
        if (const int error = check(name)) {
            errno = error;
            return decltype(call())(-1);
        }
    }
    return call();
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
bool FollowLinks(std::string& path, const ReplacementCallCheck& check) {
    constexpr int kMostLinks = 40;  // as the system's own lookup allows
    for (int links = 0; links <= kMostLinks; ++links) {
        struct stat info {};
        if (Checked(check, "link", [&] { return ::lstat(path.c_str(), &info); }) != 0) {
            return errno == ENOENT;
        }
        if (!S_ISLNK(info.st_mode)) return true;
        std::array<char, PATH_MAX> target{};
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) == target.size()) return false;
        const std::string_view to(target.data(), static_cast<std::size_t>(length));
        path = to.front() == '/' ? std::string(to) : DirectoryOf(path) + "/" + std::string(to);
    }
    errno = ELOOP;
    return false;
}

// The permission bits of the file to replace, none for a new file. False when a plain create
// would fail.
bool ModeOfReplaced(const std::string& path, std::optional<unsigned>& mode,
                    const ReplacementCallCheck& check) {
    unsigned bits = 0;
    const int descriptor =
        Checked(check, "check", [&] { return OpenRegularFile(path.c_str(), O_WRONLY, &bits); });
    if (descriptor >= 0) {
        ::close(descriptor);
        mode = bits;
        return true;
    }
    return errno == ENOENT;
}

// Creates `pattern`, its last six characters made random, as a file of its own: never one
// that exists. A new file's mode is what a plain create gives it (the umask applies).
int CreateUnique(std::string& pattern) {
    static std::mt19937 random{std::random_device{}()};
    constexpr std::string_view kCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<std::size_t> pick(0, kCharacters.size() - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t i = pattern.size() - 6; i < pattern.size(); ++i) {
            pattern[i] = kCharacters[pick(random)];
        }
        const int descriptor =
            ::open(pattern.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    return -1;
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

}  // namespace

int OpenRegularFile(const char* path, int flags, unsigned* mode) {
    const int descriptor = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (descriptor < 0) return -1;
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    if (mode != nullptr) *mode = info.st_mode & 0777;
    return descriptor;
}

bool StartReplacement(const std::string& path, Replacement& replacement,
                      const ReplacementCallCheck& check) {
    std::string replaced = path;
    std::optional<unsigned> mode;
    if (!FollowLinks(replaced, check) || !ModeOfReplaced(replaced, mode, check)) return false;
    std::string copy = DirectoryOf(replaced) + "/." + BaseOf(replaced) + ".XXXXXX";
    const int descriptor = Checked(check, "create", [&] { return CreateUnique(copy); });
    if (descriptor < 0) return false;
    if (mode && Checked(check, "mode", [&] { return ::fchmod(descriptor, *mode); }) != 0) {
        const int error = errno;
        ::close(descriptor);
        ::unlink(copy.c_str());
        errno = error;
        return false;
    }
    replacement = {std::move(replaced), std::move(copy), descriptor};
    return true;
}

ReplacementStep FinishReplacement(Replacement& replacement, const ReplacementCallCheck& check) {
    if (Checked(check, "flush", [&] { return ::fsync(replacement.descriptor); }) != 0) {
        return ReplacementStep::Flush;
    }
    const int descriptor = std::exchange(replacement.descriptor, -1);
    if (Checked(check, "close", [&] { return ::close(descriptor); }) != 0) {
        return ReplacementStep::Close;
    }
    if (Checked(check, "rename", [&] {
            return ::rename(replacement.copy_path.c_str(), replacement.replaced_path.c_str());
        }) != 0) {
        return ReplacementStep::Rename;
    }
    replacement.copy_path.clear();
    // The directory entry goes to the disk too, so that a power cut finds the new file.
    if (Checked(check, "flush",
                [&] { return SyncDirectory(DirectoryOf(replacement.replaced_path)); }) != 0) {
        return ReplacementStep::FlushDirectory;
    }
    return ReplacementStep::Done;
}

void AbandonReplacement(Replacement& replacement) {
    if (replacement.descriptor >= 0) ::close(std::exchange(replacement.descriptor, -1));
    if (!replacement.copy_path.empty()) ::unlink(replacement.copy_path.c_str());
    replacement.copy_path.clear();
}
