// The browser's build has neither pugixml nor libzip: its page says where scores are read.
#include "export/musicxml.h"

namespace exporter {
namespace {

Failure OnTheCommandLine() {
    return {0, {}, "the page does not read MusicXML scores; vrandolk import does", false};
}

}  // namespace

Result<Melody> ReadMusicXml(std::string_view, const ImportOptions&) { return OnTheCommandLine(); }

Result<std::vector<std::string>> ListMusicXml(std::string_view) { return OnTheCommandLine(); }

}  // namespace exporter
