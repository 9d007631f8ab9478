// The copyright notice of an MP3's ID3v2 tag. The encoder writes the other texts as their
// frames but has none for the rights, so a TCOP frame is added to its tag as it goes out.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace exporter {

struct GrownTag {
    std::string tag;           // the tag with the frame added
    std::size_t was_size = 0;  // the bytes of the tag it replaces
};

// The ID3v2.3 or 2.4 tag that `bytes` begin with, with a TCOP frame of `rights` (UTF-8) added:
// in ISO-8859-1 where the text is that, else in UTF-16. None where the bytes do not begin with a
// whole tag of those versions that frames can be added to (no unsynchronisation, no footer).
std::optional<GrownTag> WithCopyright(std::string_view bytes, std::string_view rights);

}  // namespace exporter
