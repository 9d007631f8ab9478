#include "soak/environment.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

namespace soak {
namespace {

std::string Song(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

}  // namespace

std::set<int> OpenDescriptors() {
    std::set<int> descriptors;
    DIR* listing = ::opendir("/proc/self/fd");
    if (listing == nullptr) std::abort();  // the soak cannot count without it
    const int own = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] == '.') continue;
        const int descriptor = std::atoi(entry->d_name);
        if (descriptor != own) descriptors.insert(descriptor);
    }
    ::closedir(listing);
    return descriptors;
}

void CloseDescriptorsBeyond(const std::set<int>& kept) {
    for (const int descriptor : OpenDescriptors()) {
        if (!kept.contains(descriptor)) ::close(descriptor);
    }
}

std::optional<std::string> ReadWholeFile(const std::string& name) {
    const int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    std::string bytes;
    std::array<char, 64 * 1024> block;
    for (ssize_t got; (got = ::read(descriptor, block.data(), block.size())) > 0;) {
        bytes.append(block.data(), static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    return bytes;
}

std::vector<std::string> HiddenNames() {
    std::vector<std::string> names;
    DIR* listing = ::opendir(".");
    if (listing == nullptr) return names;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.front() == '.' && name != "." && name != ".." && name != ".raw") {
            names.push_back(name);
        }
    }
    ::closedir(listing);
    return names;
}

std::map<std::string, std::string> SeedSongs() {
    std::map<std::string, std::string> songs;
    songs["a.raw"] =
        Song({"Skupina A", "Jarni", "1999", "-", "Pisen", "-", "150", "200", "400", "0", "1000"});
    std::vector<std::string> long_song{
        std::string(300, 'D'), "Skladba delsi nez graf a nez pole", "2002", "-", "-", "-", "20"};
    for (int i = 0; i < 600; ++i) long_song.push_back(std::to_string((i * 37) % 5000));
    songs["long.raw"] = Song(long_song);
    songs["short.raw"] = Song({"Kratka", "Jen tri radky", "1998"});
    songs["empty.raw"] = "";
    songs["zero.raw"] = Song({"Ticho", "-", "-", "-", "-", "-", "65535"});
    return songs;
}

}  // namespace soak
