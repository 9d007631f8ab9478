#include "soak/keys.h"

#include <array>
#include <fstream>
#include <sstream>

namespace soak {
namespace {

struct NamedKey {
    SoakKey key;
    std::string_view name;
};

constexpr std::array<NamedKey, 25> kNamedKeys{{
    {{kBackspace, 0}, "Backspace"},
    {{kTab, 0}, "Tab"},
    {{kEnter, 0}, "Enter"},
    {{kEsc, 0}, "Esc"},
    {{kSpace, 0}, "Space"},
    {{0, kF1}, "F1"},
    {{0, kF2}, "F2"},
    {{0, kF3}, "F3"},
    {{0, kF4}, "F4"},
    {{0, kAlt1}, "Alt+1"},
    {{0, kAlt1 + 1}, "Alt+2"},
    {{0, kAlt1 + 2}, "Alt+3"},
    {{0, kAlt1 + 3}, "Alt+4"},
    {{0, kAlt1 + 4}, "Alt+5"},
    {{0, kAlt6}, "Alt+6"},
    {{0, kUp}, "Up"},
    {{0, kDown}, "Down"},
    {{0, kLeft}, "Left"},
    {{0, kRight}, "Right"},
    {{0, kPgUp}, "PgUp"},
    {{0, kPgDn}, "PgDn"},
    {{0, kHome}, "Home"},
    {{0, kEnd}, "End"},
    {{0, kIns}, "Ins"},
    {{0, kDel}, "Del"},
}};

constexpr std::string_view kCtrlPrefix = "Ctrl+";
constexpr std::string_view kShiftPrefix = "Shift+";

// A character that stands for itself in a key file; "#" starts a comment there.
bool NamesItself(std::uint8_t code) { return code > ' ' && code < 127 && code != '#'; }
bool IsControlLetter(std::uint8_t code) { return code >= 1 && code <= 26; }

std::optional<std::uint8_t> NumberAfter(std::string_view name, std::string_view prefix) {
    if (name.substr(0, prefix.size()) != prefix || name.size() == prefix.size()) return {};
    unsigned value = 0;
    for (const char ch : name.substr(prefix.size())) {
        if (ch < '0' || ch > '9') return {};
        value = value * 10 + static_cast<unsigned>(ch - '0');
        if (value > 255) return {};
    }
    return static_cast<std::uint8_t>(value);
}

bool TakePrefix(std::string_view& name, std::string_view prefix) {
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
    name.remove_prefix(prefix.size());
    return true;
}

// The name after the modifiers. With Ctrl held a small letter is its control code and Up and
// Down the enhanced keyboard's codes, so those keys' other spellings are numbers.
std::string BaseName(SoakKey key, bool ctrl) {
    if (ctrl && IsControlLetter(key.code))
        return std::string(1, static_cast<char>('a' + key.code - 1));
    if (ctrl && key.code == 0 && key.second == kCtrlUp) return "Up";
    if (ctrl && key.code == 0 && key.second == kCtrlDown) return "Down";
    const bool taken_by_ctrl =
        ctrl && (key.second == kUp || key.second == kDown || (key.code >= 'a' && key.code <= 'z'));
    for (const NamedKey& named : kNamedKeys) {
        if (named.key.code == key.code && named.key.second == key.second && !taken_by_ctrl) {
            return std::string(named.name);
        }
    }
    if (key.code == 0) return "ext:" + std::to_string(key.second);
    if (NamesItself(key.code) && !taken_by_ctrl) return std::string(1, static_cast<char>(key.code));
    return "code:" + std::to_string(key.code);
}

std::optional<SoakKey> BaseKeyNamed(std::string_view name) {
    for (const NamedKey& named : kNamedKeys) {
        if (named.name == name) return named.key;
    }
    if (name.size() == 1 && NamesItself(static_cast<std::uint8_t>(name[0]))) return Char(name[0]);
    if (const auto second = NumberAfter(name, "ext:")) return Extended(*second);
    if (const auto code = NumberAfter(name, "code:")) {
        if (*code != 0) return SoakKey{*code, 0};
    }
    return std::nullopt;
}

}  // namespace

std::string NameOf(SoakKey key) {
    const bool ctrl = (key.held & kCtrl) != 0;
    std::string name(ctrl ? kCtrlPrefix : "");
    if ((key.held & kShift) != 0) name += kShiftPrefix;
    return name + BaseName(key, ctrl);
}

std::optional<SoakKey> KeyNamed(std::string_view name) {
    std::uint8_t held = 0;
    if (TakePrefix(name, kCtrlPrefix)) held |= kCtrl;
    if (TakePrefix(name, kShiftPrefix)) held |= kShift;
    std::optional<SoakKey> key;
    if ((held & kCtrl) != 0 && name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
        key = CtrlLetter(name[0]);
    } else if ((held & kCtrl) != 0 && (name == "Up" || name == "Down")) {
        key = Extended(name == "Up" ? kCtrlUp : kCtrlDown);
    } else {
        key = BaseKeyNamed(name);
    }
    if (key) key->held = held;
    return key;
}

std::string NamesOf(const std::vector<SoakKey>& keys, std::size_t first, std::size_t count) {
    std::string names;
    for (std::size_t i = first; i < keys.size() && i < first + count; ++i) {
        if (!names.empty()) names += ' ';
        names += NameOf(keys[i]);
    }
    return names;
}

void WriteKeyFile(const std::filesystem::path& path, const std::vector<SoakKey>& keys,
                  const std::vector<std::string>& comments) {
    constexpr std::size_t kKeysPerLine = 24;
    std::ofstream out(path);
    for (const std::string& comment : comments) out << "# " << comment << "\n";
    out << "# keys: characters as typed; Space Enter Esc Backspace Tab F1..F4 Alt+1..Alt+6 Up "
           "Down\n"
           "# Left Right PgUp PgDn Home End Ins Del; Shift+ and Ctrl+ hold them: Ctrl+c is code "
           "3,\n"
           "# Ctrl+Up and Ctrl+Down the enhanced keyboard's 141 and 145\n";
    for (std::size_t i = 0; i < keys.size(); i += kKeysPerLine) {
        out << NamesOf(keys, i, kKeysPerLine) << "\n";
    }
}

std::optional<std::vector<SoakKey>> ReadKeyFile(const std::filesystem::path& path,
                                                std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    std::vector<SoakKey> keys;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word.front() == '#') continue;
        do {
            const auto key = KeyNamed(word);
            if (!key) {
                error = path.string() + ":" + std::to_string(number) + ": no key is named '" +
                        word + "'";
                return std::nullopt;
            }
            keys.push_back(*key);
        } while (words >> word);
    }
    return keys;
}

}  // namespace soak
