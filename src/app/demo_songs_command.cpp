#include "app/demo_songs_command.h"

#include <fcntl.h>
#include <sysexits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "song/demo_songs.h"

namespace {

enum class Copied { Now, AlreadyThere, Failed };

// Written whole or not at all: a failed write takes its part-file away again. An existing
// file of the name is never opened for writing.
Copied CopyOne(const std::filesystem::path& path, std::string_view bytes) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0) return errno == EEXIST ? Copied::AlreadyThere : Copied::Failed;
    std::size_t done = 0;
    int failure = 0;
    while (done < bytes.size() && failure == 0) {
        const ssize_t wrote = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (wrote > 0) {
            done += static_cast<std::size_t>(wrote);
        } else if (wrote == 0 || errno != EINTR) {
            failure = wrote == 0 ? EIO : errno;
        }
    }
    if (::close(descriptor) != 0 && failure == 0) failure = errno;
    if (failure == 0) return Copied::Now;
    ::unlink(path.c_str());
    errno = failure;
    return Copied::Failed;
}

}  // namespace

int CopyDemoSongs(const std::string& directory) {
    const std::filesystem::path folder = directory;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "vrandolk: cannot make %s: %s\n", directory.c_str(),
                     error.message().c_str());
        return EX_CANTCREAT;
    }
    int copied = 0;
    for (const song::DemoSong& demo : song::DemoSongs()) {
        const std::filesystem::path path = folder / demo.file_name;
        switch (CopyOne(path, demo.bytes)) {
            case Copied::Now:
                ++copied;
                break;
            case Copied::AlreadyThere:
                std::fprintf(stderr, "vrandolk: %s is there already, and stays as it is\n",
                             path.c_str());
                break;
            case Copied::Failed:
                std::fprintf(stderr, "vrandolk: cannot write %s: %s\n", path.c_str(),
                             std::strerror(errno));
                return EX_CANTCREAT;
        }
    }
    std::printf("%d of %zu songs copied into %s\n", copied, song::DemoSongs().size(),
                directory.c_str());
    return 0;
}
