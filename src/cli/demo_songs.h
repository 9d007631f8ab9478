// The songs that come with the program, to start from: public-domain melodies transcribed by
// its developers, each a song file as a save writes it. They are built into the program from
// data/songs, and installed there too.
#pragma once

#include <span>
#include <string_view>

namespace song {

struct DemoSong {
    std::string_view file_name;  // NAME.raw, NAME as the file name field takes it
    std::string_view bytes;
};

// In the order of their names.
std::span<const DemoSong> DemoSongs();

}  // namespace song
