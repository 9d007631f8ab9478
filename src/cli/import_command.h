// `vrandolk import INPUT OUTPUT.raw`: a melody of another format made into a song file.
#pragma once

#include <optional>
#include <string>

#include "export/import.h"

namespace exporter {

// INPUT and OUTPUT may each be "-", the standard stream.
struct ImportCommand {
    std::string input;
    std::string output;
    std::optional<std::string> type;  // the input's format's name, whatever its extension
    ImportOptions import;
    bool no_clobber = false;  // an existing OUTPUT fails the import
    bool quiet = false;       // no warnings
    bool list = false;        // the tunes, tracks or parts of INPUT on stdout, not an import
};

// Gives the exit code: 0, or one of sysexits.h with a message on stderr (65 for an input that
// is not its format).
int RunImport(const ImportCommand& command);

}  // namespace exporter
