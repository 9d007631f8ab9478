#include "app/announcements.h"

#include <array>
#include <string_view>

#include "app/app_state.h"
#include "screen/meters.h"
#include "song/song_format.h"

namespace sentence {
namespace {

// By field number, 1 first.
constexpr std::array<std::string_view, kInfoFieldCount> kFieldNames{
    "file name", "artist", "song title", "year", "rights", "type of song", "notes"};

constexpr int kGraphRoom = screen::kGraphEndX - screen::kGraphFirstX;
constexpr std::string_view kEnd = "Vrandolk has ended.";

std::string Of(const Text& text) { return std::string(text.view()); }
std::string Number(std::uint16_t value) { return Of(FormatNumber(value)); }

std::string DiskErrorEnd() { return " Disk error. " + std::string(kEnd); }

std::string_view FieldName(std::uint8_t n) { return kFieldNames[n - 1]; }

// A field's name at the start of a sentence, and its text.
std::string Told(std::string_view name, const Text& text) {
    std::string said(name);
    said[0] = static_cast<char>(UpperCase(static_cast<std::uint8_t>(said[0])));
    return said + (text.empty() ? " left empty." : ": " + Of(text) + ".");
}

std::string Tones(int count) { return std::to_string(count) + (count == 1 ? " tone" : " tones"); }

// A text the song file holds: "-" is how a file writes a blank one.
bool Holds(const Text& text) { return song::IsNonBlank(text) && text.view() != "-"; }

}  // namespace

std::string PitchStep(std::uint16_t hz) { return "Pitch step " + Number(hz) + " hertz."; }
std::string Delay(std::uint16_t ms) { return "Delay " + Number(ms) + " milliseconds."; }
std::string Frequency(std::uint16_t hz) { return Number(hz) + " hertz."; }

std::string EditStarts(std::uint8_t n, std::size_t limit) {
    return "Editing the " + std::string(FieldName(n)) + ", up to " + std::to_string(limit) +
           " characters; Enter ends.";
}

std::string EditEnds(std::uint8_t n, const Text& text) { return Told(FieldName(n), text); }

std::string RecordingStarts() { return "Recording."; }

std::string RecordingEnds(int tones) {
    return "Recording ended: " + Tones(tones) +
           (tones >= kGraphRoom ? ", the graph is full." : ".");
}

std::string PlaybackStarts() { return "Playing."; }

std::string PlaybackEnds(PlaybackEnd how) {
    return how == PlaybackEnd::Stopped ? "Playback stopped." : "Playback ended.";
}

std::string Saved(const Text& song_file) { return "Saved " + Of(song_file) + "."; }

std::string Loaded(const Text& song_file, int tones, const song::Song& song) {
    std::string said = "Loaded " + Of(song_file) + ": " + Tones(tones) + ", delay " +
                       Number(song.delay_ms) + " milliseconds.";
    // The song's texts are the fields after the file name.
    for (std::size_t i = 0; i < song.info.size(); ++i) {
        if (Holds(song.info[i])) said += " " + Told(kFieldNames[i + 1], song.info[i]);
    }
    return said;
}

std::string LoadFails(const Text& song_file, LoadFailure why) {
    return "Cannot load " + Of(song_file) +
           (why == LoadFailure::SongUnreadable ? ": it is missing or cannot be read."
                                               : ": the working file cannot be written.");
}

std::string Ended() { return std::string(kEnd); }

std::string NoScreen() { return "The screen cannot be opened. " + std::string(kEnd); }

std::string RecordingFails(const Text& working_file) {
    return "Cannot record: " + Of(working_file) + " cannot be written." + DiskErrorEnd();
}

std::string SaveFails(const Text& song_file, SaveFailure why) {
    return "Cannot save " + Of(song_file) +
           (why == SaveFailure::NoWorkingFile ? ": there is no working file."
                                              : ": it cannot be written.") +
           DiskErrorEnd();
}

}  // namespace sentence
