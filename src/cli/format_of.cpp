/*
 * Chooses the format from the type if one is given, else from the file's extension. An unknown
 * type is final: the extension is not tried. Null comes back with its message already said.
 */
#include "cli/format_of.h"

#include "cli/output_file.h"

namespace exporter {

const Format* FormatOf(const std::optional<std::string>& type, const std::string& file, Way way) {
    if (type) {
        const Format* format = FormatNamed(*type, way);
        if (format == nullptr) Say(UnknownFormat(*type, way));
        return format;
    }
    if (file == kStandardStream) {
        Say(std::string(way == Way::In ? "standard input" : "standard output") +
            " has no extension: give its format with --type");
        return nullptr;
    }
    const Format* format = FormatOfName(file, way);
    if (format == nullptr) Say(UnknownFormat(file, way));
    return format;
}

}  // namespace exporter
