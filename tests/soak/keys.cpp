#include "soak/keys.h"

#include <array>
#include <fstream>
#include <random>
#include <sstream>

namespace soak {
namespace {

struct NamedKey {
    SoakKey key;
    std::string_view name;
};

constexpr std::array<NamedKey, 14> kNamedKeys{{
    {{kBackspace, 0}, "Backspace"},
    {{kTab, 0}, "Tab"},
    {{kEnter, 0}, "Enter"},
    {{kEsc, 0}, "Esc"},
    {{kSpace, 0}, "Space"},
    {{0, kF1}, "F1"},
    {{0, kF2}, "F2"},
    {{0, kF3}, "F3"},
    {{0, kAlt1}, "Alt+1"},
    {{0, kAlt1 + 1}, "Alt+2"},
    {{0, kAlt1 + 2}, "Alt+3"},
    {{0, kAlt1 + 3}, "Alt+4"},
    {{0, kAlt1 + 4}, "Alt+5"},
    {{0, kAlt6}, "Alt+6"},
}};

// A character that stands for itself in a key file; "#" starts a comment there.
bool NamesItself(std::uint8_t code) { return code > ' ' && code < 127 && code != '#'; }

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

// The songs the runner puts in the directory (SeedSongs): a phrase loads one of them and then
// names another file, so that a later save does not overwrite it.
constexpr std::array<std::string_view, 5> kSeedNames{"a", "long", "short", "empty", "zero"};
// File names the editor is given most of the time, so that saves and loads meet.
constexpr std::array<std::string_view, 5> kNamePool{"song", "b2", "Mix9", "output", ""};

class Mix {
public:
    explicit Mix(std::uint64_t seed) : rng_(seed) {}

    std::vector<SoakKey> Take(std::size_t count) {
        while (keys_.size() < count) Phrase();
        keys_.resize(count);
        return std::move(keys_);
    }

private:
    std::uint64_t Below(std::uint64_t n) { return rng_() % n; }
    bool Percent(unsigned percent) { return Below(100) < percent; }
    void Add(SoakKey key) { keys_.push_back(key); }
    void Add(char ch) { keys_.push_back(Char(ch)); }

    char RandomLetter() { return static_cast<char>((Percent(12) ? 'A' : 'a') + Below(26)); }
    char RandomAlnum() {
        constexpr std::string_view kChars =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        return kChars[Below(kChars.size())];
    }
    void Letters(std::uint64_t count) {
        for (std::uint64_t i = 0; i < count; ++i) Add(RandomLetter());
    }
    void PitchKey() {
        constexpr std::string_view kAudible = "123456789";
        constexpr std::string_view kOthers = "0+-*/";
        Add(Percent(70) ? kAudible[Below(kAudible.size())] : kOthers[Below(kOthers.size())]);
    }
    // Mostly small delays: a walk between 0 and 150 ms that now and then wraps below 0 and
    // comes back over 65535.
    void DelayKey() {
        bool down = Percent(50);
        if (delay_ms_ > 30000) {
            down = false;
        } else if (delay_ms_ >= 150) {
            down = true;
        } else if (delay_ms_ == 0) {
            down = Percent(5);
        }
        Add(down ? '[' : ']');
        delay_ms_ = static_cast<std::uint16_t>(delay_ms_ + (down ? -10 : 10));
    }
    void Junk() {
        constexpr std::array<char, 4> kJunk{static_cast<char>(kBackspace), static_cast<char>(kTab),
                                            '.', ','};
        Add(kJunk[Below(kJunk.size())]);
    }

    void Recording() {
        Add(static_cast<char>(kEnter));
        // Now and then one that fills the graph, so that the 557th letter ends it.
        const std::uint64_t tones = Percent(1) ? 590 + Below(20) : Below(40);
        for (std::uint64_t i = 0; i < tones; ++i) {
            if (Percent(4)) {
                PitchKey();
            } else if (Percent(2)) {
                Add(Extended(static_cast<std::uint8_t>(kAlt1 + Below(3))));  // x, y, z
            } else {
                Add(RandomLetter());
            }
        }
        if (Percent(85)) Add(static_cast<char>(kEnter));
    }
    // The keys after the Space are read by the playback, one per tone, until the next Space.
    void Playback() {
        Add(static_cast<char>(kSpace));
        const std::uint64_t during = Below(10);
        for (std::uint64_t i = 0; i < during; ++i) {
            if (Percent(80)) {
                Add(RandomLetter());
            } else {
                PitchKey();
            }
        }
        if (Percent(60)) Add(static_cast<char>(kSpace));
    }
    void TypeName(const std::string& name) {
        Add(Extended(kF1));
        for (const char ch : name) {
            if (Percent(3)) Junk();
            Add(ch);
        }
        if (name.size() < 8) Add(static_cast<char>(kEnter));  // eight letters end the edit
    }
    void EditName() {
        std::string name(kNamePool[Below(kNamePool.size())]);
        if (Percent(25)) {
            name.clear();
            for (std::uint64_t n = 1 + Below(8); n > 0; --n) name += RandomAlnum();
        }
        TypeName(name);
    }
    void LoadSeedSong() {
        TypeName(std::string(kSeedNames[Below(kSeedNames.size())]));
        Add(Extended(kF3));
        TypeName(std::string(kNamePool[Below(kNamePool.size())]));
    }
    void EditInfo() {
        Add(Extended(static_cast<std::uint8_t>(kAlt1 + Below(6))));
        const std::uint64_t length = Below(18);  // past 15 the rest are ordinary keys
        for (std::uint64_t i = 0; i < length; ++i) Add(Percent(15) ? ' ' : RandomAlnum());
        if (length < 15) Add(static_cast<char>(kEnter));
    }

    void Phrase() {
        const std::uint64_t roll = Below(1000);
        if (roll < 300) {
            Letters(1 + Below(12));
        } else if (roll < 380) {
            PitchKey();
        } else if (roll < 430) {
            for (std::uint64_t n = 1 + Below(3); n > 0; --n) DelayKey();
        } else if (roll < 570) {
            Recording();
        } else if (roll < 690) {
            Playback();
        } else if (roll < 745) {
            EditName();
        } else if (roll < 760) {
            LoadSeedSong();
        } else if (roll < 820) {
            EditInfo();
        } else if (roll < 900) {
            Add(Extended(kF2));
        } else if (roll < 970) {
            Add(Extended(kF3));
        } else if (roll < 997) {
            Junk();
        } else {
            Add(static_cast<char>(kEsc));
        }
    }

    std::mt19937_64 rng_;
    std::vector<SoakKey> keys_;
    std::uint16_t delay_ms_ = 100;
};

}  // namespace

std::string NameOf(SoakKey key) {
    for (const NamedKey& named : kNamedKeys) {
        if (named.key == key) return std::string(named.name);
    }
    if (key.code == 0) return "ext:" + std::to_string(key.second);
    if (NamesItself(key.code)) return std::string(1, static_cast<char>(key.code));
    return "code:" + std::to_string(key.code);
}

std::optional<SoakKey> KeyNamed(std::string_view name) {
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

std::string NamesOf(const std::vector<SoakKey>& keys, std::size_t first, std::size_t count) {
    std::string names;
    for (std::size_t i = first; i < keys.size() && i < first + count; ++i) {
        if (!names.empty()) names += ' ';
        names += NameOf(keys[i]);
    }
    return names;
}

std::vector<SoakKey> RandomKeys(std::size_t count, std::uint64_t seed) {
    return Mix(seed).Take(count);
}

void WriteKeyFile(const std::filesystem::path& path, const std::vector<SoakKey>& keys,
                  const std::vector<std::string>& comments) {
    constexpr std::size_t kKeysPerLine = 24;
    std::ofstream out(path);
    for (const std::string& comment : comments) out << "# " << comment << "\n";
    out << "# keys: characters as typed; Space Enter Esc Backspace Tab F1 F2 F3 Alt+1..Alt+6\n";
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
