// Compressed MusicXML (.mxl): a zip archive of the score, META-INF/container.xml naming it,
// read in memory by libzip.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace exporter::musicxml {

// Whether the bytes begin as a zip archive does.
bool IsZip(std::string_view bytes);

struct Archived {
    std::string name;  // in the archive
    std::string bytes;
};
// The score of a compressed file: the first root file its container names. A failure, of the
// archive as a whole, for one libzip does not read, without its container or its score, or
// with a score of more than 64 MiB.
Result<Archived> ArchivedScore(std::string_view bytes);

}  // namespace exporter::musicxml
