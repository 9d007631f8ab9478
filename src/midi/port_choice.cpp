#include "midi/port_choice.h"

#include <algorithm>

namespace midi {
namespace {

Failure Refused(std::string message) { return Failure{0, {}, std::move(message), false}; }

}  // namespace

std::string Listed(const std::vector<std::string>& names) {
    std::string line;
    for (const auto& name : names) line += (line.empty() ? "\"" : ", \"") + name + "\"";
    return line;
}

Result<std::vector<std::string>> ChoosePorts(const std::vector<std::string>& names,
                                             const std::string& wanted) {
    if (names.empty()) return Refused("there is no MIDI input port");
    if (wanted.empty()) return names;
    if (std::find(names.begin(), names.end(), wanted) != names.end()) {
        return std::vector<std::string>{wanted};
    }
    std::vector<std::string> found;
    std::copy_if(names.begin(), names.end(), std::back_inserter(found),
                 [&wanted](const std::string& name) { return name.find(wanted) != name.npos; });
    if (found.size() == 1) return found;
    if (found.empty()) {
        return Refused("no MIDI input port is named or contains \"" + wanted +
                       "\" (the ports: " + Listed(names) + ")");
    }
    return Refused("several MIDI input ports contain \"" + wanted + "\": " + Listed(found) +
                   "; name one of them whole");
}

}  // namespace midi
