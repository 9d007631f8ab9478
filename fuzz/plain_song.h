// The song file read plainly, byte by byte, by its line rules alone, with none of the program's
// code: what the fuzz target holds the program's load, playback and save against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plain {

inline constexpr std::size_t kLineLimit = 255;  // the rest of a longer line is lost
inline constexpr std::size_t kToneLimit = 556;  // the tone graph's columns
inline constexpr std::size_t kHeaderLines = 7;  // six information lines and the delay

// A line ends at CR, and an LF right after that CR belongs to its end; any other LF is an
// ordinary character. A character 26 ends the file.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    bool AtEnd() const { return at_ >= bytes_.size() || bytes_[at_] == kEndOfFile; }
    // The next line, its first 255 characters; empty at the end.
    std::string Line();
    // Playback's reading: the first word of the next line that has one, blanks, line ends and
    // empty lines passed over, at most 32 characters of it; the rest of its line is skipped.
    std::string_view Word();

private:
    static constexpr char kEndOfFile = 26;
    std::size_t LineStop() const;
    void PassLineEnd(std::size_t stop);

    std::string_view bytes_;
    std::size_t at_ = 0;
};

// A whole text as a number: optional sign, decimal or "$" and hex digits, the low 16 bits of
// the 32-bit value; 0 for anything else, a value out of the 32-bit range too.
std::uint16_t Number(std::string_view text);
// The same after leading blanks.
std::uint16_t NumberAfterBlanks(std::string_view text);

struct Load {
    std::vector<std::string> lines;  // every line the load takes, at most 7 + 556
    std::size_t tones = 0;           // the lines after the seventh
    std::string working;             // the working file it leaves: each line ended by CR LF
};
Load ReadLoad(std::string_view song);

// The tone of each step of a playback of the working file; there is always a first step.
std::vector<std::uint16_t> ReadPlayback(std::string_view working);

}  // namespace plain
