/*
 * Settles which tune or part of an input the user means, and sums up the notes of one for a
 * listing. Pick reads the wanted text in a fixed order: nothing given takes the first, digits are
 * a position, and other text is compared with the names. Its failures carry an empty place, so
 * they read as a message alone.
 */
#include "export/collection.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "export/counted.h"
#include "song/pitch.h"

namespace exporter {
namespace {

std::string_view Trimmed(std::string_view text) {
    // The cast matters: isspace is undefined for a negative char, which a byte of UTF-8 can be.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

bool SameName(std::string_view a, std::string_view b) {
    a = Trimmed(a);
    b = Trimmed(b);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// A number from 1 of at most 9 digits, else nothing.
std::optional<std::size_t> NumberOf(std::string_view text) {
    text = Trimmed(text);
    // Nine digits reach 999999999, which cannot overflow even a 32-bit size_t. Longer digit
    // strings are left to be compared as names.
    if (text.empty() || text.size() > 9) return std::nullopt;
    std::size_t number = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        number = number * 10 + static_cast<std::size_t>(ch - '0');
    }
    return number;
}

std::string Plural(std::size_t count, std::string_view kind) {
    return Counted(count, kind, std::string(kind) + "s");
}

}  // namespace

Result<Picked> Pick(const std::vector<std::string>& names, const std::optional<std::string>& wanted,
                    std::string_view kind, std::string_view option) {
    const std::string there =
        "there " + std::string(names.size() == 1 ? "is " : "are ") + Plural(names.size(), kind);
    if (!wanted) {
        if (names.empty()) return Failure{0, {}, "no " + std::string(kind), false};
        Picked first;
        if (names.size() > 1) {
            first.choice = "the first of " + Plural(names.size(), kind) + " taken; " +
                           std::string(option) + " picks another";
        }
        return first;
    }
    // A number is settled here and does not fall through to the names: of 3 tunes, "3" gives index
    // 2 and "4" fails. The lower bound turns down "0", which NumberOf lets through and which would
    // wrap the index.
    if (const auto number = NumberOf(*wanted)) {
        if (*number >= 1 && *number <= names.size()) return Picked{*number - 1, std::nullopt};
        return Failure{0, {}, std::string(option) + " " + *wanted + ": " + there, false};
    }
    // Where names repeat, the first in the input's order wins; the later ones can be reached by
    // number.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (SameName(names[i], *wanted)) return Picked{i, std::nullopt};
    }
    return Failure{0,
                   {},
                   std::string(option) + " " + *wanted + ": no " + std::string(kind) +
                       " has that name; " + there,
                   false};
}

std::optional<std::string> NotesAndRange(const std::vector<MelodyNote>& notes) {
    if (notes.empty()) return std::nullopt;
    double lowest = notes.front().hz;
    double highest = lowest;
    for (const MelodyNote& note : notes) {
        lowest = std::min(lowest, note.hz);
        highest = std::max(highest, note.hz);
    }
    return Counted(notes.size(), "note", "notes") + ", " +
           song::KeyName(std::lround(song::KeyOf(lowest))) + " to " +
           song::KeyName(std::lround(song::KeyOf(highest)));
}

}  // namespace exporter
