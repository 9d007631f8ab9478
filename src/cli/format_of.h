// The format a command takes: the one --type names, else the one of its file's extension.
#pragma once

#include <optional>
#include <string>

#include "export/formats.h"

namespace exporter {

// Of the formats going `way`, the one `type` names, else the one of `file`'s extension (the
// OUTPUT of an export, the INPUT of an import); null, after the message, for none, and for a
// standard stream without a type.
const Format* FormatOf(const std::optional<std::string>& type, const std::string& file, Way way);

}  // namespace exporter
