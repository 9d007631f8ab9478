// The ABC reader against Debian's abc2midi, on the real tunes abcmidi comes with: each tune
// made into MIDI by abc2midi, read back by the MIDI reader, sounds the same keys at the same
// times as the ABC reader reads them, note for note.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "export/abc.h"
#include "export/broken_input.h"
#include "export/midi_read.h"

namespace exporter {
namespace {

namespace fs = std::filesystem;

const fs::path kExamples = "/usr/share/doc/abcmidi/examples";
// abc2midi starts a chord's notes 10 ticks apart (and splits them where a microtone bends
// them), and no melody note this soon after another.
constexpr double kChordSpreadTicks = 30;

bool HasAbc2Midi() { return std::system("command -v abc2midi >/dev/null 2>&1") == 0; }

std::string Output(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            output.append(buffer, got);
        }
        pclose(pipe);
    }
    return output;
}

std::string FileText(const fs::path& path) {
    if (path.extension() == ".gz") return Output("gzip -dc '" + path.string() + "'");
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Each tune of a file: from its X: line to the next blank line or X:.
std::vector<std::string> TunesOf(const std::string& text) {
    std::vector<std::string> tunes;
    std::istringstream lines(text);
    bool within = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("X:")) {
            tunes.emplace_back();
            within = true;
        } else if (line.find_first_not_of(" \t\r") == std::string::npos) {
            within = false;
        }
        if (within) tunes.back() += line + "\n";
    }
    return tunes;
}

// A line of music without the trills (T) and rolls (~) that abc2midi plays as ornaments of
// several notes, and which the reader passes over as the notation's other decorations.
std::string WithoutOrnaments(const std::string& line) {
    std::string kept;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        quoted = quoted != (line[i] == '"');
        const bool before_note =
            i + 1 < line.size() && std::strchr("^_=ABCDEFGabcdefg", line[i + 1]);
        if (quoted || !((line[i] == 'T' && before_note) || line[i] == '~')) kept += line[i];
    }
    return kept;
}

// The tune as abc2midi should play its notes alone: without the directives to players (%%MIDI
// programs, drums and temperaments, which retune the scale), without R:, whose hornpipe
// abc2midi swings, and without ornaments; grace notes and chord symbols are switched off on
// its command line. A key's accidentals get a blank before them (K:C ^f), without which
// abc2midi takes the first for a mode it does not know and leaves it out.
std::string NotesAlone(const std::string& tune) {
    std::istringstream lines(tune);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("%%") || line.starts_with("R:")) continue;
        const bool field = line.size() > 1 && line[1] == ':';
        if (const std::size_t accidental = line.find_first_of("^_");
            line.starts_with("K:") && accidental != std::string::npos &&
            line[accidental - 1] != ' ') {
            line.insert(accidental, " ");
        }
        kept += (field ? line : WithoutOrnaments(line)) + "\n";
    }
    return kept;
}

struct Heard {
    double start_s;
    double key;
};

double KeyOfHz(double hz) { return 69 + 12 * std::log2(hz / 440); }

// The seconds of the longest tick of a file: its division and its slowest tempo.
double LongestTickSeconds(const std::string& midi) {
    const int division =
        (static_cast<unsigned char>(midi[12]) << 8) | static_cast<unsigned char>(midi[13]);
    double slowest_us = 500000;
    for (std::size_t at = midi.find("\xFF\x51\x03");
         at != std::string::npos && at + 6 <= midi.size(); at = midi.find("\xFF\x51\x03", at + 1)) {
        const auto byte = [&](std::size_t i) {
            return static_cast<unsigned char>(midi[at + 3 + i]);
        };
        slowest_us =
            std::max(slowest_us, static_cast<double>(byte(0) << 16 | byte(1) << 8 | byte(2)));
    }
    return slowest_us / 1e6 / division;
}

// abc2midi's notes, each chord as its highest note at its first note's start.
std::vector<Heard> HighestOfChords(std::vector<MelodyNote> notes, double tick_s) {
    std::stable_sort(notes.begin(), notes.end(), [](const MelodyNote& a, const MelodyNote& b) {
        return a.part != b.part ? a.part < b.part : a.start_s < b.start_s;
    });
    std::vector<Heard> heard;
    const MelodyNote* chord = nullptr;
    for (const MelodyNote& note : notes) {
        if (chord != nullptr && note.part == chord->part &&
            note.start_s - chord->start_s <= kChordSpreadTicks * tick_s) {
            heard.back().key = std::max(heard.back().key, KeyOfHz(note.hz));
            continue;
        }
        chord = &note;
        heard.push_back({note.start_s, KeyOfHz(note.hz)});
    }
    return heard;
}

std::vector<Heard> Sorted(std::vector<Heard> heard, double tick_s) {
    std::sort(heard.begin(), heard.end(), [tick_s](const Heard& a, const Heard& b) {
        return std::abs(a.start_s - b.start_s) > tick_s / 2 ? a.start_s < b.start_s : a.key < b.key;
    });
    return heard;
}

struct Compared {
    std::size_t notes = 0;  // that match, before the first that does not
    std::string difference;
};

Compared Compare(const std::vector<Heard>& ours, const std::vector<Heard>& theirs, double tick_s) {
    Compared compared;
    for (; compared.notes < std::min(ours.size(), theirs.size()); ++compared.notes) {
        const Heard& our = ours[compared.notes];
        const Heard& their = theirs[compared.notes];
        if (std::abs(our.key - their.key) > 0.01 ||
            std::abs(our.start_s - their.start_s) > tick_s + 1e-6) {
            char what[160];
            std::snprintf(what, sizeof what,
                          "note %zu: key %.2f at %.4f s, abc2midi's %.2f at %.4f s",
                          compared.notes + 1, our.key, our.start_s, their.key, their.start_s);
            compared.difference = what;
            return compared;
        }
    }
    if (ours.size() != theirs.size()) {
        compared.difference =
            std::to_string(ours.size()) + " notes, abc2midi's " + std::to_string(theirs.size());
    }
    return compared;
}

class TempFolder {
public:
    TempFolder() {
        std::string name = (fs::temp_directory_path() / "vrandolk-abc-XXXXXX").string();
        path_ = mkdtemp(name.data()) == nullptr ? fs::path{} : fs::path(name);
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

TEST(AbcMidiTest, TheExamplesSoundAsAbc2MidiPlaysThem) {
    if (!HasAbc2Midi()) GTEST_SKIP() << "abc2midi (Debian's abcmidi) is not installed";
    if (!fs::is_directory(kExamples)) GTEST_SKIP() << "no " << kExamples;
    const TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kExamples)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::size_t tunes = 0, matching_tunes = 0, notes = 0, matching_notes = 0;
    for (const fs::path& file : files) {
        const std::vector<std::string> file_tunes = TunesOf(FileText(file));
        for (std::size_t i = 0; i < file_tunes.size(); ++i) {
            const std::string what = file.filename().string() + " tune " + std::to_string(i + 1);
            const std::string tune = NotesAlone(file_tunes[i]);
            std::ofstream(folder.path() / "tune.abc") << tune;
            std::system(("cd '" + folder.path().string() +
                         "' && rm -f tune.mid && abc2midi tune.abc -o tune.mid -NGRA -NGUI -silent "
                         ">/dev/null 2>&1")
                            .c_str());
            const std::string midi = FileText(folder.path() / "tune.mid");
            const auto ours = ReadAbc(file_tunes[i], {});  // as written
            if (midi.size() < 14) {
                EXPECT_FALSE(ours.ok() && !ours->notes.empty())
                    << what << ": abc2midi made nothing";
                continue;
            }
            const auto theirs = ReadMidi(midi, {});
            if (!theirs.ok() || !ours.ok()) {
                ADD_FAILURE() << what << ": "
                              << WhereAndWhy(ours.ok() ? theirs.failure() : ours.failure());
                continue;
            }
            if (theirs->notes.empty() && ours->notes.empty()) continue;  // rests alone
            const double tick_s = LongestTickSeconds(midi);
            std::vector<Heard> our_notes;
            for (const MelodyNote& note : ours->notes)
                our_notes.push_back({note.start_s, KeyOfHz(note.hz)});
            const Compared compared =
                Compare(Sorted(our_notes, tick_s),
                        Sorted(HighestOfChords(theirs->notes, tick_s), tick_s), tick_s);
            ++tunes;
            notes += our_notes.size();
            matching_notes += compared.notes;
            if (compared.difference.empty()) {
                ++matching_tunes;
            } else {
                ADD_FAILURE() << what << ": " << compared.difference;
            }
        }
    }
    std::cout << matching_tunes << " of " << tunes << " tunes match abc2midi's, " << matching_notes
              << " of " << notes << " notes\n";
    EXPECT_GT(tunes, 0u);
}

}  // namespace
}  // namespace exporter
