#include "export/formats.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "export/abc.h"
#include "export/counted.h"
#include "export/import.h"
#include "export/keys.h"
#include "export/midi_file.h"
#include "export/midi_read.h"
#include "export/musicxml.h"
#include "export/play_string.h"
#include "export/rtttl.h"
#include "export/shell_tunes.h"
#include "export/sketch.h"
#include "export/wav_file.h"

namespace exporter {
namespace {

// How far the keys written lie from the song's tones, and what moved by octaves.
MadeFile OfKeys(const WrittenText& written, const std::string& name) {
    MadeFile file{written.text + "\n", {}};
    char cents[32];
    std::snprintf(cents, sizeof cents, "%.1f", written.largest_error_cents);
    file.warnings.push_back(name + ": each note within " + cents + " cents of its tone");
    if (written.moved_by_octaves > 0) {
        file.warnings.push_back(name + ": " + Counted(written.moved_by_octaves, "note", "notes") +
                                " moved by octaves into the format's range");
    }
    return file;
}

// The codecs, as the table calls them.

MadeFile WavInMemory(const song::Song& song, const std::string&) {
    return {WavFileOf(song, kDefaultRateHz), {}};
}

MadeFile MidiOut(const song::Song& song, const std::string& name) {
    int rests = 0;
    MadeFile file{MidiFileOf(song, rests), {}};
    if (rests > 0) {
        file.warnings.push_back(Counted(rests, "tone", "tones") +
                                " outside the MIDI notes became rests in " + name);
    }
    return file;
}

Result<Melody> MidiIn(std::string_view bytes, const ImportOptions& options) {
    return ReadMidi(bytes, {options.track, options.channel});
}

MadeFile RtttlOut(const song::Song& song, const std::string& name) {
    return OfKeys(WriteRtttl(song), name);
}

Result<Melody> RtttlIn(std::string_view bytes, const ImportOptions& options) {
    return ReadRtttl(bytes, {options.revised_default_octave, options.tune});
}

MadeFile PlayOut(const song::Song& song, const std::string& name) {
    return OfKeys(WritePlayString(song), name);
}

Result<Melody> PlayIn(std::string_view bytes, const ImportOptions&) {
    return ReadPlayString(bytes);
}

MadeFile BeepOut(const song::Song& song, const std::string&) { return {BeepScriptOf(song), {}}; }

MadeFile GrubOut(const song::Song& song, const std::string&) { return {GrubTuneOf(song), {}}; }

MadeFile InoOut(const song::Song& song, const std::string& name) {
    MadeFile file{ArduinoSketchOf(song), {}};
    if (const int low = TonesBelowUno(song); low > 0) {
        file.warnings.push_back(name + ": " + Counted(low, "tone", "tones") + " below " +
                                std::to_string(kLowestUnoToneHz) +
                                " Hz, which tone() on an Uno cannot sound");
    }
    return file;
}

MadeFile HeaderOut(const song::Song& song, const std::string& name) {
    return {CHeaderOf(song, name), {}};
}

std::vector<Format> Table() {
    return {
        {.name = "wav",
         .extensions = {"wav"},
         .label = "WAV",
         .audio = true,
         .write = WavInMemory,
         .help = "16-bit PCM, as RF64 where it passes WAV's 4 GiB of data",
         .keeps = "the sound to the sample, and the texts as INFO tags"},
        {.name = "flac",
         .extensions = {"flac"},
         .label = "FLAC",
         .audio = true,
         .help = "FLAC: the same sound, lossless",
         .keeps = "the sound to the sample, and the texts as Vorbis comments"},
        {.name = "ogg",
         .extensions = {"ogg"},
         .label = "Ogg Vorbis",
         .audio = true,
         .help = "Ogg Vorbis: the same sound, lossy",
         .keeps = "the sound but its finest detail, and the texts as Vorbis comments"},
        {.name = "mp3",
         .extensions = {"mp3"},
         .label = "MP3",
         .audio = true,
         .rates_hz = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000},
         .help = "MP3: the same sound, lossy, at the rates MPEG layer III has",
         .keeps = "the sound but its finest detail, and the texts as ID3 tags"},
        {.name = "mid",
         .extensions = {"mid", "midi"},
         .label = "MIDI",
         .read = MidiIn,
         .list = ListMidi,
         .write = MidiOut,
         .help = "a Standard MIDI File: each run of one tone a note",
         .keeps = "each tone at its exact pitch, bent, but those above the highest key, which "
                  "become rests; the texts as meta events"},
        {.name = "rtttl",
         .extensions = {"rtttl"},
         .label = "RTTTL",
         .read = RtttlIn,
         .list = ListRtttl,
         .write = RtttlOut,
         .help = "a ringtone string (Nokia's RTTTL)",
         .keeps = "each run of one tone as the nearest key of octaves 4 to 7, its length a note "
                  "value; the title, 10 characters of it, as the name"},
        {.name = "play",
         .extensions = {"play"},
         .label = "PLAY",
         .read = PlayIn,
         .write = PlayOut,
         .help = "a PLAY string, as BASIC's PLAY statement takes it",
         .keeps = "each run of one tone as the nearest key of octaves 0 to 6, its length a note "
                  "value; no texts"},
        {.name = "abc",
         .extensions = {"abc"},
         .label = "ABC",
         .read = ReadAbc,
         .list = ListAbc,
         .help = "ABC notation, the text that folk tunes are kept in"},
        {.name = "musicxml",
         .extensions = {"musicxml", "xml", "mxl"},
         .label = "MusicXML",
         .read = ReadMusicXml,
         .list = ListMusicXml,
         .help = "a MusicXML score, as notation programs export it, or compressed (.mxl)"},
        {.name = "beep",
         .extensions = {"beep"},
         .label = "beep",
         .write = BeepOut,
         .help = "a shell script of beep commands, for the Linux PC speaker",
         .keeps = "every tone to the Hz and every step to the millisecond; the title and artist "
                  "as a comment"},
        {.name = "grub",
         .extensions = {"grub"},
         .label = "GRUB",
         .write = GrubOut,
         .help = "a GRUB_INIT_TUNE line for /etc/default/grub",
         .keeps = "every tone to the Hz and every step to the millisecond; the title and artist "
                  "as a comment"},
        {.name = "ino",
         .extensions = {"ino"},
         .label = "Arduino",  // short: the page's bar keeps its menu narrow
         .write = InoOut,
         .help = "an Arduino sketch that plays the song on a buzzer with tone()",
         .keeps = "every run of one tone as a note of its Hz and milliseconds, in flash memory; "
                  "the texts as a comment"},
        {.name = "h",
         .extensions = {"h"},
         .label = "C header",
         .write = HeaderOut,
         .help = "the sketch's notes as a C header, for any microcontroller",
         .keeps = "every run of one tone as a note of its Hz and milliseconds; the texts as a "
                  "comment"},
    };
}

bool SameInAnyCase(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
}

bool IsNamed(std::string_view name, std::string_view type) {
    return name.size() == type.size() &&
           std::equal(name.begin(), name.end(), type.begin(), SameInAnyCase);
}

// `name` ends in "." and `extension`, in any case, after something: a name that is only an
// extension has none.
bool HasExtension(std::string_view name, std::string_view extension) {
    return name.size() > extension.size() + 1 && name[name.size() - extension.size() - 1] == '.' &&
           IsNamed(name.substr(name.size() - extension.size()), extension);
}

template <typename Matches>
const Format* Find(Way way, Matches matches) {
    for (const Format& format : Formats()) {
        if (!Goes(format, way)) continue;
        for (const std::string_view extension : format.extensions) {
            if (matches(extension)) return &format;
        }
    }
    return nullptr;
}

template <typename Items>
std::string Joined(const Items& items, std::string_view prefix, std::string_view separator,
                   std::string_view last) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += i + 1 == items.size() ? last : separator;
        text += std::string(prefix) + std::string(items[i]);
    }
    return text;
}

}  // namespace

const std::vector<Format>& Formats() {
    static const std::vector<Format> formats = Table();
    return formats;
}

bool Goes(const Format& format, Way way) {
    return way == Way::In ? format.read != nullptr : format.audio || format.write != nullptr;
}

const Format* FormatNamed(std::string_view type, Way way) {
    return Find(way, [type](std::string_view extension) { return IsNamed(type, extension); });
}

const Format* FormatOfName(std::string_view name, Way way) {
    return Find(way, [name](std::string_view extension) { return HasExtension(name, extension); });
}

std::string NamesOf(Way way, std::string_view prefix, std::string_view separator,
                    std::string_view last) {
    std::vector<std::string_view> names;
    for (const Format& format : Formats()) {
        if (Goes(format, way)) names.push_back(format.name);
    }
    return Joined(names, prefix, separator, last);
}

std::string UnknownFormat(std::string_view name, Way way) {
    return std::string(name) + ": unknown format; the formats are " + NamesOf(way, "", ", ", ", ");
}

bool TakesRate(const Format& format, int rate_hz) {
    const std::vector<int>& rates = format.rates_hz;
    return rates.empty() || std::find(rates.begin(), rates.end(), rate_hz) != rates.end();
}

std::string RatesOf(const Format& format, std::string_view last) {
    std::vector<std::string> rates;
    for (const int rate_hz : format.rates_hz) rates.push_back(std::to_string(rate_hz));
    return Joined(rates, "", ", ", last);
}

}  // namespace exporter
