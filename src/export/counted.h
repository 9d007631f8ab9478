// "1 note", "3 notes": a count as the importer's and the writers' lines say it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace exporter {

inline std::string Counted(std::size_t count, std::string_view one, std::string_view more) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : more);
}

}  // namespace exporter
