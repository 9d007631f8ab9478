// The exporter: what it renders, measured from the samples, and where it must agree with the
// program's own playback; its files, and its failures.
#include <sndfile.h>
#include <sys/stat.h>
#include <sysexits.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "audio/synth.h"
#include "cli/export_command.h"
#include "core/replacement.h"
#include "export/audio_file.h"
#include "export/render.h"
#include "platform/hardware.h"
#include "support/file_faults.h"
#include "support/scenario.h"
#include "support/song_files.h"

namespace test {
namespace {

using namespace platform;  // the services, colours and key codes

using Samples = std::vector<std::int16_t>;
constexpr int kRateHz = 48000;
const int kLead = audio::kLinearPhaseLookahead;
const std::string kWorkedExample =
    SongFile({"Skupina A", "Jarni", "1999", "-", "Pisen", "-"}, 150, {200, 400, 0, 1000});

double ToneHz(int hz) {
    return static_cast<double>(platform::kTimerClockHz) / (platform::kTimerClockHz / hz);
}

Samples ReadAudio(const std::filesystem::path& path, int* rate = nullptr) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    if (file == nullptr) return {};
    EXPECT_EQ(info.channels, 1);
    if (rate != nullptr) *rate = info.samplerate;
    Samples samples(static_cast<std::size_t>(info.frames));
    EXPECT_EQ(sf_read_short(file, samples.data(), info.frames), info.frames);
    sf_close(file);
    return samples;
}

// Where the wave crosses `level` either way, interpolated between samples.
std::vector<double> Crossings(const Samples& x, std::size_t from, std::size_t to, double level) {
    std::vector<double> at;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < std::min(to, x.size()); ++i) {
        const double a = x[i - 1] - level;
        const double b = x[i] - level;
        if ((a < 0.0) != (b < 0.0)) at.push_back(static_cast<double>(i - 1) + a / (a - b));
    }
    return at;
}

// The pitch inside [from, to), from its zero crossings; 0 for silence.
double PitchBetween(const Samples& x, std::size_t from, std::size_t to, int rate_hz) {
    const auto at = Crossings(x, from, to, 0.0);
    if (at.size() < 3) return 0.0;
    return rate_hz * static_cast<double>(at.size() - 1) / (2.0 * (at.back() - at.front()));
}

// Where the sound begins and ends: the first and last crossing of half its level.
std::pair<double, double> SoundingSpan(const Samples& x) {
    std::vector<double> edges;
    for (const double level : {4096.0, -4096.0}) {
        const auto at = Crossings(x, 0, x.size(), level);
        edges.insert(edges.end(), at.begin(), at.end());
    }
    if (edges.empty()) return {0, 0};
    return {*std::min_element(edges.begin(), edges.end()),
            *std::max_element(edges.begin(), edges.end())};
}

class ExportTest : public ScenarioTest {
protected:
    int Export(const std::string& song_bytes, const std::string& output,
               std::optional<int> delay_ms = {}, int rate_hz = kRateHz) {
        WriteFile("song.raw", song_bytes);
        return exporter::RunExport(Options("song.raw", output, delay_ms, rate_hz));
    }
};

TEST_F(ExportTest, EachStepLastsTheDelayAtTheSpeakersPitch) {
    struct Case {
        const char* what;
        std::string song;
        int delay_ms;
        std::vector<int> pitches;  // what each step sounds; 0 is silence
    };
    const Case cases[] = {
        {"the worked example", kWorkedExample, 150, {200, 400, 400, 1000}},
        {"a silent start, an 18 Hz step and a prolonged tone",
         SongOfTones({0, 18, 3000, 10, 1193, 19}, 100),
         100,
         {0, 0, 3000, 3000, 1193, 19}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Export(c.song, "out.wav"), 0) << c.what;
        int rate = 0;
        const Samples x = ReadAudio(Path("out.wav"), &rate);
        EXPECT_EQ(rate, kRateHz);
        const std::size_t step = static_cast<std::size_t>(c.delay_ms) * kRateHz / 1000;
        ASSERT_EQ(x.size(), kLead + c.pitches.size() * step + kLead) << c.what;
        for (std::size_t i = 0; i < c.pitches.size(); ++i) {
            // Away from the step's edges, where the band-limited change still rings.
            const std::size_t from = kLead + i * step + 2 * kLead;
            const double measured = PitchBetween(x, from, from + step - 4 * kLead, kRateHz);
            const double wanted = c.pitches[i] == 0 ? 0.0 : ToneHz(c.pitches[i]);
            EXPECT_NEAR(measured, wanted, wanted * 0.005 + 0.001) << c.what << ", step " << i;
        }
        // The sound starts and stops on its steps' edges, to the sample.
        const auto first =
            std::find_if(c.pitches.begin(), c.pitches.end(), [](int p) { return p != 0; });
        const auto [on, off] = SoundingSpan(x);
        EXPECT_NEAR(on, kLead + (first - c.pitches.begin()) * step, 1.0) << c.what;
        EXPECT_NEAR(off, kLead + c.pitches.size() * step, 1.0) << c.what;
        EXPECT_EQ(x.back(), 0) << c.what << ": it ends in silence";
    }
}

TEST_F(ExportTest, StepsStayExactAtAnyRateAndDelay) {
    // 7 ms at 44.1 kHz is 308.7 samples: the steps are rounded where they begin, never summed.
    ASSERT_EQ(Export(SongOfTones(std::vector<int>(100, 2000)), "out.wav", 7, 44100), 0);
    const Samples x = ReadAudio(Path("out.wav"));
    EXPECT_EQ(static_cast<std::int64_t>(x.size()), kLead + 30870 + kLead);
    EXPECT_EQ(exporter::StepStartSample(3, 7, 44100), kLead + 926);  // 926.1
    EXPECT_EQ(exporter::StepStartSample(1, 7, 44100), kLead + 309);  // 308.7: rounded, not cut
}

// The program's playback on the headless backend, rendered by the same synthesizer from the
// moments the program started and stopped its tones.
Samples PlaybackRendering(const std::vector<headless::SpeakerEvent>& log, std::uint64_t start_ms) {
    audio::ToneSynth synth(kRateHz);
    Samples out;
    const auto render_until = [&](std::int64_t sample) {
        while (synth.RenderedSamples() < sample) {
            std::int16_t value;
            synth.Render(&value, 1);
            out.push_back(value);
        }
    };
    std::int64_t last = 0;
    for (const auto& event : log) {
        last = kLead + static_cast<std::int64_t>(event.at_ms - start_ms) * kRateHz / 1000;
        render_until(last - kLead);
        if (event.kind == headless::SpeakerEvent::Kind::Start) {
            synth.Start(last, event.hz);
        } else {
            synth.Stop(last);
        }
    }
    render_until(last + kLead);
    return out;
}

TEST_F(ExportTest, TheExportSoundsAsTheProgramsPlaybackDoes) {
    const std::string songs[] = {kWorkedExample, SongOfTones({440, 10, 880, 880, 0, 19, 65535}, 33),
                                 SongOfTones({1000, 2000}, 0)};
    for (const std::string& song : songs) {
        Fresh();
        WriteFile("output.raw", song);
        Run({Extended(61), Code(' ')});  // F3, then Space
        const auto& log = headless::SpeakerLog();
        ASSERT_FALSE(log.empty());
        const Samples played = PlaybackRendering(log, log.front().at_ms);
        ASSERT_EQ(Export(song, "out.wav"), 0);
        EXPECT_EQ(ReadAudio(Path("out.wav")), played);
    }
}

TEST_F(ExportTest, TheOtherFormatsHoldTheSameSound) {
    ASSERT_EQ(Export(kWorkedExample, "out.wav"), 0);
    const Samples wav = ReadAudio(Path("out.wav"));
    ASSERT_EQ(Export(kWorkedExample, "OUT.FLAC"), 0);
    EXPECT_EQ(ReadAudio(Path("OUT.FLAC")), wav) << "lossless";
    for (const char* lossy : {"out.ogg", "out.mp3"}) {
        ASSERT_EQ(Export(kWorkedExample, lossy), 0) << lossy;
        const Samples x = ReadAudio(Path(lossy));
        ASSERT_GE(x.size(), wav.size()) << lossy;  // an encoder may pad
        EXPECT_GT(x.size(), wav.size() / 2) << lossy;
    }
}

TEST_F(ExportTest, DelayAndRateFromTheCommandLine) {
    ASSERT_EQ(Export(kWorkedExample, "out.wav", 20, 8000), 0);
    int rate = 0;
    EXPECT_EQ(ReadAudio(Path("out.wav"), &rate).size(),
              static_cast<std::size_t>(2 * kLead + 4 * 160));
    EXPECT_EQ(rate, 8000);
}

TEST_F(ExportTest, FailuresLeaveNoPartialFile) {
    struct Case {
        const char* what;
        void (*prepare)();
        const char* output;
        int exit_code;
    };
    const Case cases[] = {
        {"an unknown format", [] {}, "out.txt", EX_USAGE},
        {"no song", [] { std::filesystem::remove("song.raw"); }, "out.wav", EX_NOINPUT},
        {"a song that is a directory",
         [] {
             std::filesystem::remove("song.raw");
             std::filesystem::create_directory("song.raw");
         },
         "out.wav", EX_NOINPUT},
        {"a directory in the output's place", [] { std::filesystem::create_directory("out.wav"); },
         "out.wav", EX_CANTCREAT},
        {"a folder that does not exist", [] {}, "missing/out.wav", EX_CANTCREAT},
        {"a full disk", [] { ASSERT_EQ(::symlink("/dev/full", "out.wav"), 0); }, "out.wav",
         EX_IOERR},
        {"a full disk for MIDI", [] { ASSERT_EQ(::symlink("/dev/full", "out.mid"), 0); }, "out.mid",
         EX_IOERR},
        {"a name that is only an extension", [] {}, ".wav", EX_USAGE},
        {"the song itself, through a link", [] { ASSERT_EQ(::symlink("song.raw", "out.wav"), 0); },
         "out.wav", EX_USAGE},
        {"the song itself, by its name", [] {}, "song.raw", EX_USAGE},
        {"an MP3 at a rate it cannot hold", [] {}, "out96.mp3", EX_USAGE},
    };
    for (const Case& c : cases) {
        Fresh();
        WriteFile("song.raw", kWorkedExample);
        c.prepare();
        const auto before = FileNames();
        const bool song_is_a_file = std::filesystem::is_regular_file("song.raw");
        const int rate_hz = std::string(c.output) == "out96.mp3" ? 96000 : kRateHz;
        EXPECT_EQ(exporter::RunExport(Options("song.raw", c.output, {}, rate_hz)), c.exit_code)
            << c.what;
        EXPECT_EQ(FileNames(), before) << c.what << ": nothing is left behind";
        if (song_is_a_file) {
            EXPECT_EQ(ReadFile("song.raw"), kWorkedExample) << c.what << ": the song is untouched";
        }
    }
    // A song file named as an audio file, exported onto itself.
    Fresh();
    WriteFile("song.wav", kWorkedExample);
    EXPECT_EQ(exporter::RunExport(Options("song.wav", "song.wav")), EX_USAGE);
    EXPECT_EQ(ReadFile("song.wav"), kWorkedExample);
}

// Each step of writing OUTPUT failed in turn, in every format: the exit code says which, and
// an earlier OUTPUT stays as it was until the export is in its place.
TEST_F(ExportTest, EveryFailedStepLeavesTheEarlierOutput) {
    const char* const outputs[] = {"out.wav", "out.flac", "out.ogg", "out.mp3", "out.mid"};
    struct Case {
        const char* call;
        bool last;  // the call's last one, else its first
        int exit_code;
        bool replaced;
    };
    const Case cases[] = {
        {"create", false, EX_CANTCREAT, false}, {"write", false, EX_IOERR, false},
        {"write", true, EX_IOERR, false},  // what the encoder writes as it closes the file
        {"flush", false, EX_IOERR, false},      {"place", false, EX_CANTCREAT, false},
        {"rename", false, EX_CANTCREAT, false}, {"close", false, EX_IOERR, true},
    };
    const std::string earlier = "an earlier export";
    // The copy is an unnamed file, or, where the file system has none, a hidden one beside
    // OUTPUT, which is never placed but renamed.
    for (const bool unnamed : {true, false}) {
        RefuseUnnamedFiles(!unnamed);
        for (const char* output : outputs) {
            // How many writes a whole export makes.
            Fresh();
            WriteFile("song.raw", kWorkedExample);
            WriteFile(output, earlier);
            ASSERT_EQ(exporter::RunExport(Options("song.raw", output)), 0) << output;
            const auto& calls = FileCalls();
            const auto writes = static_cast<int>(
                std::count(calls.begin(), calls.end(), std::string("write ") + output));
            ASSERT_GT(writes, 0) << output;
            for (const Case& c : cases) {
                if (!unnamed && std::string_view(c.call) == "place") continue;
                const std::string what = std::string(unnamed ? "" : "named, ") + output + ": " +
                                         c.call + (c.last ? " (last)" : "");
                Fresh();
                WriteFile("song.raw", kWorkedExample);
                WriteFile(output, earlier);
                FailFileCalls(c.call, output, EIO, c.last ? writes : 1, true);
                EXPECT_EQ(exporter::RunExport(Options("song.raw", output)), c.exit_code) << what;
                EXPECT_EQ(ReadFile(output) == earlier, !c.replaced) << what;
                EXPECT_EQ(FileNames(), (std::vector<std::string>{output, "song.raw"}))
                    << what << ": nothing is left behind";
            }
        }
    }
    RefuseUnnamedFiles(false);
}

TEST_F(ExportTest, NoClobberLeavesAnExistingOutput) {
    WriteFile("song.raw", kWorkedExample);
    WriteFile("out.wav", "mine");
    auto options = Options("song.raw", "out.wav");
    options.no_clobber = true;
    EXPECT_EQ(exporter::RunExport(options), EX_CANTCREAT);
    EXPECT_EQ(ReadFile("out.wav"), "mine");
    options.output = "new.wav";
    EXPECT_EQ(exporter::RunExport(options), 0);
    EXPECT_TRUE(Exists("new.wav"));
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"new.wav", "out.wav", "song.raw"}));
}

// The song's texts, a blank one ("-") left out, as tags libsndfile reads back.
TEST_F(ExportTest, TheSongsTextsAreTheFilesTags) {
    const std::string song =
        SongFile({"Skupina A", "Jarni", "1999", "-", "Pisen \x9Bx", "notes"}, 150, {440});
    for (const char* output : {"out.wav", "out.flac", "out.ogg"}) {
        ASSERT_EQ(Export(song, output), 0) << output;
        SF_INFO info{};
        SNDFILE* file = sf_open(Path(output).c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << output;
        const auto tag = [&](int kind) {
            const char* text = sf_get_string(file, kind);
            return std::string(text != nullptr ? text : "(none)");
        };
        EXPECT_EQ(tag(SF_STR_ARTIST), "Skupina A") << output;
        EXPECT_EQ(tag(SF_STR_TITLE), "Jarni") << output;
        EXPECT_EQ(tag(SF_STR_DATE), "1999") << output;
        EXPECT_EQ(tag(SF_STR_COPYRIGHT), "(none)") << output;
        EXPECT_EQ(tag(SF_STR_GENRE), "Pisen \u00A2x") << output << ": code page 437 as UTF-8";
        EXPECT_EQ(tag(SF_STR_COMMENT), "notes") << output;
        sf_close(file);
    }
}

TEST_F(ExportTest, AWavTooLongForItsSizesIsRf64) {
    song::Song song;
    song.tones.assign(556, 440);
    // Between 2 and 4 GiB of data a WAV still holds it; past 4 GiB of bytes (though not of
    // samples) it does not.
    for (const auto& [delay_ms, rate_hz, rf64] :
         {std::tuple{65535, 192000, true}, std::tuple{65535, 48000, false},
          std::tuple{100, 192000, false}, std::tuple{60000, 48000, false},
          std::tuple{62000, 64000, true}}) {
        song.delay_ms = static_cast<std::uint16_t>(delay_ms);
        EXPECT_EQ(exporter::NeedsRf64(song, rate_hz), rf64) << delay_ms << " ms at " << rate_hz;
    }
}

TEST_F(ExportTest, ASongWithoutTonesIsOneSilentStep) {
    ASSERT_EQ(Export(SongFile({"a", "b", "c", "d", "e", "f"}, 20, {}), "out.wav"), 0);
    const Samples x = ReadAudio(Path("out.wav"));
    EXPECT_EQ(x.size(), static_cast<std::size_t>(kLead + 20 * kRateHz / 1000 + kLead));
    EXPECT_TRUE(std::all_of(x.begin(), x.end(), [](std::int16_t v) { return v == 0; }));
}

TEST_F(ExportTest, AnEarlierOutputIsReplacedOnlyByACompleteExport) {
    WriteFile("out.wav", "an earlier export");
    ASSERT_EQ(Export(kWorkedExample, "out.wav"), 0);
    EXPECT_NE(ReadFile("out.wav"), "an earlier export");
    Fresh();
    WriteFile("out.wav", "an earlier export");
    ASSERT_EQ(::chmod(Path("out.wav").c_str(), 0640), 0);
    ASSERT_EQ(Export(kWorkedExample, "out.wav"), 0);
    struct stat info {};
    ASSERT_EQ(::stat(Path("out.wav").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "as a save keeps a song's";
}

TEST_F(ExportTest, ASongThatFailsPartWayIsUnreadable) {
    WriteFile("song.raw", kWorkedExample);
    FailFileCalls("read", "song.raw", EIO);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(exporter::RunExport(Options("song.raw", "out.wav")), EX_NOINPUT);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "vrandolk: cannot read song.raw: Input/output error\n");
    EXPECT_EQ(FileNames(), std::vector<std::string>{"song.raw"});
}

}  // namespace
}  // namespace test
