#include "export/sketch.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "core/cp437.h"
#include "export/counted.h"
#include "export/keys.h"

namespace exporter {
namespace {

constexpr long kLongestNoteMs = 0xFFFF;  // what a uint16_t holds
constexpr std::size_t kLineWidth = 100;
constexpr std::string_view kNotesIndent = "    ";
constexpr std::string_view kFallbackName = "melody";
constexpr std::array<std::string_view, song::kInfoTexts> kLabels{
    "Artist: ", "Song:   ", "Year:   ", "Rights: ", "Type:   ", "Notes:  "};

// A text inside /* */, as UTF-8: the code page shows its control codes as glyphs, a NUL is
// made a blank, and a blank parts every "*/" that would end the comment (and "/*", which
// compilers warn of).
std::string CommentText(std::string_view text) {
    std::string safe;
    for (char ch : Cp437ToUtf8(text)) {
        if (ch == '\0') ch = ' ';
        const char before = safe.empty() ? ' ' : safe.back();
        if ((before == '*' && ch == '/') || (before == '/' && ch == '*')) safe += ' ';
        safe += ch;
    }
    return safe;
}

// What the song is, its texts, then `use`: lines of the comment, each without its " * ".
std::string TopComment(const song::Song& song, std::size_t notes,
                       const std::vector<std::string>& use) {
    std::string comment = "/* A melody from vrandolk: " +
                          Counted(song::PlaybackSteps(song).tones.size(), "step", "steps") +
                          " of " + std::to_string(song.delay_ms) + " ms, as " +
                          Counted(notes, "note", "notes") + " of {Hz, ms}, Hz 0 a rest.\n *\n";
    bool any_text = false;
    for (std::size_t i = 0; i < kLabels.size(); ++i) {
        const std::string_view text = song.info[i].view();
        if (text.find_first_not_of(" -") == std::string_view::npos) continue;
        comment += " *   " + std::string(kLabels[i]) + CommentText(text) + "\n";
        any_text = true;
    }
    if (any_text) comment += " *\n";
    for (const std::string& line : use) comment += " * " + line + "\n";
    return comment + " */\n";
}

// The notes as rows of {Hz, ms}, as many to a line as fit.
std::string NoteRows(const std::vector<BuzzerNote>& notes) {
    std::string rows;
    std::string line(kNotesIndent);
    for (const BuzzerNote& note : notes) {
        const std::string cell =
            "{" + std::to_string(note.hz) + ", " + std::to_string(note.ms) + "},";
        if (line.size() > kNotesIndent.size() && line.size() + 1 + cell.size() > kLineWidth) {
            rows += line + "\n";
            line = kNotesIndent;
        }
        line += (line.size() > kNotesIndent.size() ? " " : "") + cell;
    }
    return rows + line + "\n";
}

// The file's name without its folder and extension, as a C identifier in lower case.
std::string IdentifierOf(std::string_view file_name) {
    file_name = file_name.substr(file_name.find_last_of('/') + 1);
    if (const std::size_t dot = file_name.find_last_of('.'); dot != 0) {
        file_name = file_name.substr(0, dot);
    }
    std::string identifier;
    for (const char ch : file_name) {
        const auto code = static_cast<unsigned char>(ch);
        if (code < 0x80 && std::isalnum(code)) {
            identifier += static_cast<char>(std::tolower(code));
        } else if (!identifier.empty() && identifier.back() != '_') {
            identifier += '_';
        }
    }
    while (!identifier.empty() && identifier.back() == '_') identifier.pop_back();
    if (identifier.empty()) return std::string(kFallbackName);
    if (std::isdigit(static_cast<unsigned char>(identifier.front()))) {
        return std::string(kFallbackName) + "_" + identifier;
    }
    return identifier;
}

std::string Upper(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

constexpr std::string_view kSketchPlayer = R"(
void setup() {
    uint16_t sounding = 0;
    for (uint16_t i = 0; i < kNoteCount; ++i) {
        const uint16_t hz = pgm_read_word(&kNotes[i][0]);
        if (hz == 0) {
            noTone(kBuzzerPin);
        } else if (hz != sounding) {  // a note split for its length sounds on
            tone(kBuzzerPin, hz);
        }
        sounding = hz;
        delay(pgm_read_word(&kNotes[i][1]));
    }
    noTone(kBuzzerPin);
}

void loop() {}
)";

}  // namespace

std::vector<BuzzerNote> BuzzerNotesOf(const song::Song& song) {
    song::Song played = song;
    played.tones = song::PlaybackSteps(song).tones;
    std::vector<BuzzerNote> notes;
    for (const Run& run : RunsOf(played)) {
        const std::uint16_t hz = run.tone.value_or(0);
        long ms = static_cast<long>(run.steps) * song.delay_ms;
        do {
            const long piece = std::min(ms, kLongestNoteMs);
            notes.push_back({hz, static_cast<std::uint16_t>(piece)});
            ms -= piece;
        } while (ms > 0);
    }
    return notes;
}

int TonesBelowUno(const song::Song& song) {
    const std::vector<Run> runs = RunsOf(song);
    return static_cast<int>(std::count_if(runs.begin(), runs.end(), [](const Run& run) {
        return run.tone && *run.tone < kLowestUnoToneHz;
    }));
}

std::string ArduinoSketchOf(const song::Song& song) {
    const std::vector<BuzzerNote> notes = BuzzerNotesOf(song);
    return TopComment(song, notes.size(),
                      {"Played once at reset on a passive buzzer between kBuzzerPin and GND.",
                       "tone() sounds 31 Hz and up on an Uno."}) +
           "\nconst int kBuzzerPin = 8;  // the buzzer's pin: change it to yours\n\n"
           "const uint16_t kNotes[][2] PROGMEM = {\n" +
           NoteRows(notes) +
           "};\n"
           "const uint16_t kNoteCount = sizeof kNotes / sizeof kNotes[0];\n" +
           std::string(kSketchPlayer);
}

std::string CHeaderOf(const song::Song& song, std::string_view file_name) {
    const std::vector<BuzzerNote> notes = BuzzerNotesOf(song);
    const std::string name = IdentifierOf(file_name);
    const std::string macro = Upper(name);
    const std::string guard = macro + "_H";
    const std::string flash = macro + "_FLASH";
    const std::string count = macro + "_NOTE_COUNT";
    std::string header = TopComment(
        song, notes.size(),
        {"Sound each note's Hz for its milliseconds and a rest as silence; a note of the",
         "Hz before it sounds on (a long one, split). On an AVR, #define " + flash + " PROGMEM",
         "before this #include to keep the notes in flash memory, and read them with",
         "pgm_read_word()."});
    header += "\n#ifndef " + guard + "\n#define " + guard + "\n\n#include <stdint.h>\n\n";
    header += "#ifndef " + flash + "\n#define " + flash + "\n#endif\n\n";
    header += "#define " + count + " " + std::to_string(notes.size()) + "\n\n";
    header += "static const uint16_t " + name + "_notes[" + count + "][2] " + flash + " = {\n";
    return header + NoteRows(notes) + "};\n\n#endif /* " + guard + " */\n";
}

}  // namespace exporter
