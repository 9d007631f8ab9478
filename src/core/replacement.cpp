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

bool IsForeignOwner(uid_t owner) { return owner != ::geteuid() && owner != 0; }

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
        if (IsForeignOwner(info.st_uid)) {
            errno = EACCES;  // as the system refuses such a link in a shared folder
            return false;
        }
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

// A name that fits the folder: the replaced file's own name after a dot and before six
// random characters, or, where that would pass the longest name a file may have, a short one.
std::string HiddenNameBeside(const std::string& replaced) {
    const std::string base = BaseOf(replaced);
    const std::string own = "." + base + ".XXXXXX";
    return DirectoryOf(replaced) + "/" + (own.size() <= NAME_MAX ? own : ".vrandolk-XXXXXX");
}

// Makes the last six characters of `pattern` random and runs `make` with it until it does not
// find the name taken: never a name that exists.
template <typename Make>
int WithUniqueName(std::string& pattern, Make make) {
    static std::mt19937 random{std::random_device{}()};
    constexpr std::string_view kCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<std::size_t> pick(0, kCharacters.size() - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t i = pattern.size() - 6; i < pattern.size(); ++i) {
            pattern[i] = kCharacters[pick(random)];
        }
        const int result = make(pattern);
        if (result >= 0 || errno != EEXIST) return result;
    }
    return -1;
}

// A new file's mode is what a plain create gives it (the umask applies).
int CreateUnique(std::string& pattern) {
    return WithUniqueName(pattern, [](const std::string& name) {
        return ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    });
}

bool unnamed_refused = false;

// An unnamed file in the folder; -1 with errno EOPNOTSUPP where the file system has none.
int CreateUnnamed(const std::string& directory) {
    if (unnamed_refused) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const int descriptor = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (descriptor >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
        return descriptor;
    }
    errno = EOPNOTSUPP;
    return -1;
}

// Gives the unnamed copy the name `path`; fails with EEXIST where a file has it.
int NameUnnamed(int descriptor, const std::string& path) {
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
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

// Puts the copy where the replaced file is, or was: a file that is there is replaced by a
// rename, so that the old file stays whole up to that moment; with keep_existing a file that
// is there fails it.
bool Place(Replacement& r, const ReplacementCallCheck& check) {
    const std::string& to = r.replaced_path;
    if (r.copy_path.empty()) {
        if (!r.replaces || r.keep_existing) {
            if (Checked(check, "place", [&] { return NameUnnamed(r.descriptor, to); }) == 0) {
                return true;
            }
            if (errno != EEXIST || r.keep_existing) return false;
        }
        std::string named = HiddenNameBeside(to);
        const int linked = Checked(check, "place", [&] {
            return WithUniqueName(
                named, [&](const std::string& name) { return NameUnnamed(r.descriptor, name); });
        });
        if (linked != 0) return false;
        r.copy_path = named;
    } else if (r.keep_existing) {
        if (Checked(check, "place", [&] { return ::link(r.copy_path.c_str(), to.c_str()); }) != 0) {
            return false;
        }
        ::unlink(r.copy_path.c_str());
        r.copy_path.clear();
        return true;
    }
    if (Checked(check, "rename", [&] { return ::rename(r.copy_path.c_str(), to.c_str()); }) != 0) {
        return false;
    }
    r.copy_path.clear();
    return true;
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

int CreateOwnFile(const char* path) {
    constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    // Each turn finds the name empty, or a file of its own, or takes away what stands there; a
    // name that changes meanwhile is looked at again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int created = ::open(path, kFlags | O_CREAT | O_EXCL, 0666);
        if (created >= 0 || errno != EEXIST) return created;
        struct stat there {};
        if (::lstat(path, &there) != 0) {
            if (errno == ENOENT) continue;
            return -1;
        }
        if (S_ISDIR(there.st_mode)) {
            errno = EISDIR;
            return -1;
        }
        if (S_ISREG(there.st_mode) && there.st_nlink == 1) {
            // Never opens a device: the file must still be the one looked at.
            const int descriptor = ::open(path, kFlags | O_NONBLOCK);
            if (descriptor < 0) {
                if (errno == ELOOP || errno == ENOENT || errno == ENXIO) continue;
                return -1;
            }
            struct stat opened {};
            if (::fstat(descriptor, &opened) == 0 && opened.st_dev == there.st_dev &&
                opened.st_ino == there.st_ino && S_ISREG(opened.st_mode)) {
                ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
                if (::ftruncate(descriptor, 0) == 0) return descriptor;
                const int error = errno;
                ::close(descriptor);
                errno = error;
                return -1;
            }
            ::close(descriptor);
            continue;
        }
        if (::unlink(path) != 0 && errno != ENOENT) return -1;
    }
    errno = EAGAIN;
    return -1;
}

void RefuseUnnamedFiles(bool refuse) { unnamed_refused = refuse; }

bool IsForeignLink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) &&
           IsForeignOwner(info.st_uid);
}

int SyncToDisk(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return -1;
    const int synced = ::fsync(descriptor);
    const int error = errno;
    ::close(descriptor);
    errno = error;
    return synced == 0 ? SyncDirectory(DirectoryOf(path)) : -1;
}

bool StartReplacement(const std::string& path, Replacement& replacement,
                      const ReplacementCallCheck& check, bool keep_existing, bool own_file) {
    std::string replaced = path;
    std::optional<unsigned> mode;
    bool there = false;  // something stands at the name, which the copy replaces
    if (keep_existing) {
        // Not even a dangling link is followed: the copy is placed at the name itself.
        struct stat info {};
        if (Checked(check, "link", [&] { return ::lstat(path.c_str(), &info); }) == 0) {
            errno = EEXIST;
            return false;
        }
        if (errno != ENOENT) return false;
    } else if (own_file) {
        struct stat info {};
        if (Checked(check, "link", [&] { return ::lstat(path.c_str(), &info); }) == 0) {
            if (S_ISDIR(info.st_mode)) {
                errno = EISDIR;
                return false;
            }
            there = true;
            if (S_ISREG(info.st_mode)) mode = info.st_mode & 0777;
        } else if (errno != ENOENT) {
            return false;
        }
    } else if (!FollowLinks(replaced, check) || !ModeOfReplaced(replaced, mode, check)) {
        return false;
    }
    std::string copy;
    int descriptor = Checked(check, "create", [&] { return CreateUnnamed(DirectoryOf(replaced)); });
    if (descriptor < 0 && errno == EOPNOTSUPP) {
        copy = HiddenNameBeside(replaced);
        descriptor = Checked(check, "create", [&] { return CreateUnique(copy); });
    }
    if (descriptor < 0) return false;
    if (mode && Checked(check, "mode", [&] { return ::fchmod(descriptor, *mode); }) != 0) {
        const int error = errno;
        ::close(descriptor);
        if (!copy.empty()) ::unlink(copy.c_str());
        errno = error;
        return false;
    }
    replacement = {std::move(replaced),       std::move(copy), descriptor,
                   there || mode.has_value(), keep_existing,   !own_file};
    return true;
}

ReplacementStep FinishReplacement(Replacement& replacement, const ReplacementCallCheck& check) {
    if (replacement.durable &&
        Checked(check, "flush", [&] { return ::fsync(replacement.descriptor); }) != 0) {
        return ReplacementStep::Flush;
    }
    if (!Place(replacement, check)) {
        const int error = errno;
        AbandonReplacement(replacement);
        errno = error;
        return ReplacementStep::Place;
    }
    const int descriptor = std::exchange(replacement.descriptor, -1);
    if (Checked(check, "close", [&] { return ::close(descriptor); }) != 0) {
        return ReplacementStep::Close;
    }
    // The directory entry goes to the disk too, so that a power cut finds the new file.
    if (replacement.durable && Checked(check, "flush", [&] {
                                   return SyncDirectory(DirectoryOf(replacement.replaced_path));
                               }) != 0) {
        return ReplacementStep::FlushDirectory;
    }
    return ReplacementStep::Done;
}

void AbandonReplacement(Replacement& replacement) {
    if (replacement.descriptor >= 0) ::close(std::exchange(replacement.descriptor, -1));
    if (!replacement.copy_path.empty()) ::unlink(replacement.copy_path.c_str());
    replacement.copy_path.clear();
}
