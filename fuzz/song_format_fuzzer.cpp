// The song file's readers on arbitrary bytes: the load's loop, playback's loop and ParseNumber,
// each checked against a plain reading of the bytes; then the loaded song is written as a
// recording would write it and must read back the same through both readers.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_state.h"
#include "song/fields.h"
#include "song/song_format.h"

namespace {

constexpr std::size_t kLoadLimit = 556;  // the tone graph's columns

// Nothing here has a destructor, so the files can still be removed at exit.
struct Paths {
    char dir[32];
    Text song;
    Text copy;
};

Paths MakePaths() {
    Paths paths{"/dev/shm/vrandolk-fuzz-XXXXXX", {}, {}};
    if (::mkdtemp(paths.dir) == nullptr) {
        std::snprintf(paths.dir, sizeof paths.dir, "%s", "/tmp/vrandolk-fuzz-XXXXXX");
        if (::mkdtemp(paths.dir) == nullptr) ::abort();
    }
    const std::string base(paths.dir);
    paths.song = Text(base + "/song.raw");
    paths.copy = Text(base + "/copy.raw");
    return paths;
}

const Paths& Files() {
    static const Paths paths = MakePaths();
    return paths;
}

void RemoveFiles() {
    std::remove(std::string(Files().song.view()).c_str());
    std::remove(std::string(Files().copy.view()).c_str());
    ::rmdir(Files().dir);
}

void Check(bool holds) {
    if (!holds) __builtin_trap();
}

// --- The bytes read without the program's handle, as the line rules say.

struct Bytes {
    std::string_view data;
    std::size_t at = 0;

    bool AtEnd() const { return at >= data.size() || data[at] == 26; }
    // Where the current line ends: its CR, a character 26 or the end.
    std::size_t LineStop() const {
        std::size_t stop = at;
        while (stop < data.size() && data[stop] != '\r' && data[stop] != 26) ++stop;
        return stop;
    }
    void PassLineEnd(std::size_t stop) {
        at = stop;
        if (at < data.size() && data[at] == '\r' && ++at < data.size() && data[at] == '\n') ++at;
    }
    std::string Line() {
        const std::size_t stop = LineStop();
        std::string line(data.substr(at, std::min<std::size_t>(stop - at, 255)));
        PassLineEnd(stop);
        return line;
    }
};

std::uint16_t PlainNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    const bool hex = !text.empty() && text[0] == '$';
    if (hex) text.remove_prefix(1);
    std::uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), magnitude, hex ? 16 : 10);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return 0;
    std::int64_t value = static_cast<std::int64_t>(magnitude);
    if (hex) {
        if (magnitude > 0xFFFFFFFFu) return 0;
        if (magnitude >= 0x80000000u) value -= std::int64_t{1} << 32;
    } else if (magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu)) {
        return 0;
    }
    return static_cast<std::uint16_t>(negative ? -value : value);
}

std::uint16_t PlainParse(std::string_view text) {
    while (!text.empty() && text[0] == ' ') text.remove_prefix(1);
    return PlainNumber(text);
}

std::uint16_t PlainTone(Bytes& in) {
    while (!in.AtEnd() && static_cast<std::uint8_t>(in.data[in.at]) <= 32) ++in.at;
    if (in.AtEnd()) return 0;
    const std::size_t start = in.at;
    while (in.at < in.data.size() && in.at - start < 32 &&
           static_cast<std::uint8_t>(in.data[in.at]) > 32) {
        ++in.at;
    }
    const std::string_view token = in.data.substr(start, in.at - start);
    in.PassLineEnd(in.LineStop());
    return PlainNumber(token);
}

// --- The program's readers, looped as the load and playback loop them.

void OpenSong(const Text& name) {
    BindFile(app.SongFile, name);
    Check(OpenForReading(app.SongFile));
}

std::vector<std::uint16_t> Load(const Text& name, std::string_view expected) {
    OpenSong(name);
    Bytes plain{expected};
    std::vector<std::uint16_t> tones;
    for (int line = 1; !AtSongEnd(app.SongFile) && tones.size() < kLoadLimit; ++line) {
        Check(!plain.AtEnd());
        ReadSongLine(app.SongFile);
        Check(app.LineBuffer.view() == plain.Line());
        Check(ParseNumber(app.LineBuffer) == PlainParse(app.LineBuffer.view()));
        if (ApplySongLine(line, app.LineBuffer)) tones.push_back(app.CurrentFrequency);
    }
    Check(plain.AtEnd() || tones.size() == kLoadLimit);
    CloseFile(app.SongFile);
    return tones;
}

std::vector<std::uint16_t> Play(const Text& name, std::string_view expected) {
    OpenSong(name);
    Bytes plain{expected};
    SkipSongHeader(app.SongFile);
    for (int line = 1; line <= 7; ++line) plain.Line();
    std::vector<std::uint16_t> tones;
    do {
        tones.push_back(ReadTone(app.SongFile));
        Check(tones.back() == PlainTone(plain));
    } while (!AtSongEnd(app.SongFile));
    Check(plain.AtEnd());
    CloseFile(app.SongFile);
    return tones;
}

std::string ReadBack(const Text& name) {
    std::string bytes;
    if (std::FILE* file = std::fopen(std::string(name.view()).c_str(), "rb")) {
        char chunk[4096];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
            bytes.append(chunk, got);
        }
        std::fclose(file);
    }
    return bytes;
}

// A recording of the loaded song: its fields, its delay and its tones.
void CheckRecordingOf(const std::vector<std::uint16_t>& tones) {
    const AppState loaded = app;
    BindFile(app.WorkingFile, Files().copy);
    Check(CreateFile(app.WorkingFile));
    WriteSongHeader(app.WorkingFile);
    for (const std::uint16_t hz : tones) WriteToneLine(app.WorkingFile, hz);
    CloseFile(app.WorkingFile);
    const std::string bytes = ReadBack(Files().copy);

    Check(Load(Files().copy, bytes) == tones);
    for (int n = 2; n <= kInfoFieldCount; ++n) {
        const Text& was = loaded.InfoFields[n - 1];
        Check(InfoField(n) == (IsNonBlank(was) ? was : Text("-")));
    }
    Check(app.PlaybackDelay == loaded.PlaybackDelay);
    // For a file the program wrote, playback agrees with the load.
    const std::vector<std::uint16_t> played = Play(Files().copy, bytes);
    Check(played == (tones.empty() ? std::vector<std::uint16_t>{0} : tones));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Files();
    std::atexit(RemoveFiles);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Paths& files = Files();
    std::FILE* song = std::fopen(std::string(files.song.view()).c_str(), "wb");
    if (song == nullptr) ::abort();
    std::fwrite(data, 1, size, song);
    std::fclose(song);

    app = AppState{};
    const std::vector<std::uint16_t> tones = Load(files.song, bytes);
    Play(files.song, bytes);
    const Text raw(bytes);  // ParseNumber on texts holding CR and 26 too
    Check(ParseNumber(raw) == PlainParse(raw.view()));
    CheckRecordingOf(tones);
    return 0;
}
