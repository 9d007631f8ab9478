// Song files as the user guide describes them, for the model: CR LF lines, six texts, the delay,
// then a tone a line; what a load keeps of one, and a song written whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace soak {

inline constexpr int kGraphTones = 556;
inline constexpr std::size_t kHeaderLines = 7;
inline constexpr std::size_t kSongTexts = 6;
inline constexpr std::size_t kLineLimit = 255;

bool IsLetter(std::uint8_t code);
bool IsLetterOrDigit(std::uint8_t code);
bool IsNonBlank(const std::string& text);
std::string Line(const std::string& text);
// Decimal numbers after leading blanks, the low 16 bits; what else a number line may hold
// does not occur in the soak's songs, which only the program and the runner write.
std::uint16_t NumberOf(const std::string& text);

// Lines of a song as the program reads them: ended by CR (an LF after it belongs to it), each
// cut at 255 characters.
std::vector<std::string> SongLines(const std::string& bytes);
// The frequencies after the header, as a playback reads them.
std::vector<std::uint16_t> SongTones(const std::string& bytes);

// What a load takes of a song file: the lines it writes to the working file (556 tones at
// most), the texts and the delay of the lines there are, and whether tones were left out.
struct LoadedSong {
    std::string working;
    std::array<std::optional<std::string>, kSongTexts> texts;
    std::optional<std::uint16_t> delay_ms;
    std::size_t tones = 0;
    bool cut = false;
};
LoadedSong LoadOf(const std::string& bytes);

// A song written whole: its texts ("-" for a blank one), its delay and its tones.
std::string SongBytes(const std::array<std::string, kSongTexts>& texts, std::uint16_t delay_ms,
                      const std::vector<std::uint16_t>& tones);

}  // namespace soak
