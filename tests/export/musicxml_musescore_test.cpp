// MusicXML as MuseScore 3 plays it: the scores of tests/export/musicxml and MuseScore's own
// demos (made into MusicXML by it), each made into a MIDI file by mscore3 once a run, and the
// notes of every part compared with the MIDI file's: the same pitches, starting within a tick.
// Of the demos, what MuseScore plays its own way is taken out of the score for both: grace
// notes (which it plays on the beat, the main note after them), arpeggios (spread) and
// glissandos (played as runs); cue notes, which it sounds, are made notes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "export/broken_input.h"
#include "export/midi_read.h"
#include "export/musicxml.h"
#include "song/pitch.h"

namespace exporter {
namespace {

namespace fs = std::filesystem;

const fs::path kMuseScore = "/usr/bin/mscore3";
const fs::path kDemos = "/usr/share/mscore3-3.2/demos";
// A tick of MuseScore's 480 a quarter at 240 quarters a minute, faster than any score here.
constexpr double kTickS = 60.0 / (240 * 480);

// The demos whose MIDI files hold what the reader does not make, and why.
const std::map<std::string, std::string> kDemosLeftOut{
    {"Brassed_Up",
     "MuseScore holds the note tied into the coda (measure 20) over the D.S. jump, "
     "swallowing the same note after the segno"}};

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Runs mscore3 on a job of conversions in `folder`: each input to its output.
bool Convert(const fs::path& folder, const std::vector<std::pair<fs::path, fs::path>>& job) {
    std::ofstream list(folder / "job.json");
    list << "[";
    for (std::size_t i = 0; i < job.size(); ++i) {
        list << (i ? "," : "") << "{\"in\":" << job[i].first << ",\"out\":" << job[i].second << "}";
    }
    list << "]";
    list.close();
    const std::string command = "cd " + folder.string() + " && QT_QPA_PLATFORM=offscreen " +
                                kMuseScore.string() + " -j job.json >>mscore3.log 2>&1";
    return std::system(command.c_str()) == 0;
}

// Each element `name` of the text, "<name .../>" or "<name>...</name>", with what it holds,
// where `also` is in it, left out.
std::string Without(std::string text, const std::string& name, const std::string& also = "") {
    std::size_t at = 0;
    while ((at = text.find("<" + name, at)) != std::string::npos) {
        const char after = text[at + name.size() + 1];
        const std::size_t tag_end = text.find('>', at);
        if ((after != ' ' && after != '>' && after != '/') || tag_end == std::string::npos) {
            ++at;
            continue;
        }
        const std::size_t close = text.find("</" + name + ">", at);
        if (text[tag_end - 1] != '/' && close == std::string::npos) break;
        const std::size_t end = text[tag_end - 1] == '/' ? tag_end + 1 : close + name.size() + 3;
        if (text.substr(at, end - at).find(also) != std::string::npos) {
            text.erase(at, end - at);
        } else {
            at = end;
        }
    }
    return text;
}

// A demo as both play it alike.
void PlayedAlike(const fs::path& score) {
    std::string text = Contents(score);
    text = Without(Without(Without(text, "note", "<grace"), "arpeggiate"), "glissando");
    for (std::size_t at = text.find("<cue/>"); at != std::string::npos; at = text.find("<cue/>")) {
        text.erase(at, 6);
    }
    std::ofstream(score, std::ios::binary) << text;
}

struct Heard {
    double start_s;
    double key;
};

std::vector<Heard> HeardIn(const std::vector<MelodyNote>& notes) {
    std::vector<Heard> heard;
    for (const MelodyNote& note : notes) heard.push_back({note.start_s, song::KeyOf(note.hz)});
    return heard;
}

// The notes a MIDI file can hold of a part: a channel sounds a key once at a time, so that a
// note that starts while one of its key sounds is none (a unison of two voices, a run through
// a held chord's keys).
std::vector<MelodyNote> OnOneChannel(const std::vector<MelodyNote>& notes) {
    std::vector<MelodyNote> held;
    for (const MelodyNote& note : notes) {
        const bool sounding = std::any_of(held.begin(), held.end(), [&](const MelodyNote& other) {
            return other.hz == note.hz && other.start_s <= note.start_s + kTickS &&
                   note.start_s < other.end_s - kTickS;
        });
        if (!sounding) held.push_back(note);
    }
    return held;
}

// Every part's notes as the reader gives them.
std::vector<Heard> OfScore(const std::string& bytes) {
    const Result<std::vector<std::string>> parts = ListMusicXml(bytes);
    EXPECT_TRUE(parts) << WhereAndWhy(parts.failure());
    std::vector<Heard> heard;
    for (std::size_t part = 1; parts && part <= parts->size(); ++part) {
        ImportOptions options;
        options.part = std::to_string(part);
        const Result<Melody> melody = ReadMusicXml(bytes, options);
        EXPECT_TRUE(melody) << WhereAndWhy(melody.failure());
        if (!melody) continue;
        const std::vector<Heard> of_part = HeardIn(OnOneChannel(melody->notes));
        heard.insert(heard.end(), of_part.begin(), of_part.end());
    }
    return heard;
}

std::string Shown(const Heard& note) {
    std::ostringstream text;
    text << "key " << note.key << " at " << note.start_s << " s";
    return text.str();
}

struct Compared {
    std::size_t matched = 0;
    std::string differences;  // the first few of each side unmatched
};

// Each of `mine` matched to one of `theirs` of its key that starts within a tick of it.
Compared Compare(const std::vector<Heard>& mine, std::vector<Heard> theirs) {
    Compared compared;
    std::vector<bool> used(theirs.size());
    std::vector<Heard> only_mine;
    for (const Heard& note : mine) {
        std::size_t i = 0;
        while (i < theirs.size() && (used[i] || std::abs(theirs[i].key - note.key) > 0.01 ||
                                     std::abs(theirs[i].start_s - note.start_s) > kTickS)) {
            ++i;
        }
        if (i == theirs.size()) {
            only_mine.push_back(note);
            continue;
        }
        used[i] = true;
        ++compared.matched;
    }
    std::size_t shown = 0;
    for (const Heard& note : only_mine) {
        if (shown++ < 5) compared.differences += "\n  read, not played: " + Shown(note);
    }
    shown = 0;
    for (std::size_t i = 0; i < theirs.size(); ++i) {
        if (!used[i] && shown++ < 5)
            compared.differences += "\n  played, not read: " + Shown(theirs[i]);
    }
    return compared;
}

// A folder of the test's own, removed however the test ends.
struct Scratch {
    fs::path path;
    ~Scratch() { fs::remove_all(path); }
};

TEST(MusicXmlMuseScoreTest, EveryPartPlaysAsMuseScorePlaysIt) {
    if (!fs::exists(kMuseScore)) GTEST_SKIP() << "MuseScore 3 (musescore3) is not installed";
    char pattern[] = "/tmp/vrandolk-musescore-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const Scratch scratch{pattern};
    const fs::path& folder = scratch.path;
    // The demos into MusicXML, then every score into MIDI: two starts of mscore3.
    std::vector<std::pair<fs::path, fs::path>> to_xml;
    std::vector<std::pair<fs::path, fs::path>> to_midi;
    std::vector<std::string> left_out;
    for (const auto& entry : fs::directory_iterator(VRANDOLK_MUSICXML_DIR)) {
        to_midi.emplace_back(entry.path(), folder / entry.path().stem().concat(".mid"));
    }
    if (fs::exists(kDemos)) {
        for (const auto& entry : fs::directory_iterator(kDemos)) {
            const std::string name = entry.path().stem().string();
            if (const auto why = kDemosLeftOut.find(name); why != kDemosLeftOut.end()) {
                left_out.push_back(name + ": " + why->second);
                continue;
            }
            const fs::path xml = folder / (name + ".musicxml");
            to_xml.emplace_back(entry.path(), xml);
        }
    }
    ASSERT_TRUE(Convert(folder, to_xml)) << Contents(folder / "mscore3.log");
    for (const auto& [demo, xml] : to_xml) {
        PlayedAlike(xml);
        to_midi.emplace_back(xml, folder / xml.stem().concat(".mid"));
    }
    ASSERT_TRUE(Convert(folder, to_midi)) << Contents(folder / "mscore3.log");
    std::sort(to_midi.begin(), to_midi.end());
    std::size_t notes = 0;
    std::size_t matching = 0;
    for (const auto& [score, midi] : to_midi) {
        const std::vector<Heard> mine = OfScore(Contents(score));
        const Result<Melody> played = ReadMidi(Contents(midi), {});
        ASSERT_TRUE(played) << midi << ": " << WhereAndWhy(played.failure());
        const Compared compared = Compare(mine, HeardIn(played->notes));
        const bool same = compared.matched == mine.size() && mine.size() == played->notes.size();
        EXPECT_TRUE(same) << score.filename() << ": " << compared.matched << " of " << mine.size()
                          << " notes read and " << played->notes.size() << " played match"
                          << compared.differences;
        notes += mine.size();
        matching += same;
        std::cout << score.filename().string() << ": " << compared.matched << " of " << mine.size()
                  << " notes as MuseScore plays them\n";
    }
    std::cout << matching << " of " << to_midi.size() << " scores, " << notes
              << " notes, as MuseScore plays them\n";
    for (const std::string& line : left_out) std::cout << "left out " << line << "\n";
}

}  // namespace
}  // namespace exporter
