#include "audio/pc_speaker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Kind = platform::SpeakerOutput::Kind;

// The console's ioctl takes timer counts: the PC's timer clock over Hz, 0 for silence.
TEST(PcSpeaker, ConsoleCountIsTheTimerClockOverHz) {
    const struct {
        std::uint16_t hz;
        unsigned long count;
    } cases[] = {{0, 0}, {1, 1193181}, {19, 62799}, {440, 2711}, {1000, 1193}, {65535, 18}};
    for (const auto& c : cases) EXPECT_EQ(audio::ConsoleCountOf(c.hz), c.count) << c.hz;
}

class PcSpeakerFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vrandolk-pcspkr-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Path(const char* name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

// What the program writes to a device is what the kernel's input layer reads: whole
// input_events of EV_SND SND_TONE with the Hz, 0 to silence.
TEST_F(PcSpeakerFiles, TonesAreSoundEventsInHz) {
    const std::string fifo = Path("speaker");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    {
        audio::PcSpeaker speaker;
        const Status opened = speaker.Open({Kind::Pcspkr, fifo});
        ASSERT_TRUE(opened) << opened.failure().message;
        EXPECT_TRUE(speaker.Sound(440));
        EXPECT_TRUE(speaker.Sound(19999));
        EXPECT_TRUE(speaker.Sound(30000));  // a rest: the card sounds it above hearing
        EXPECT_TRUE(speaker.Silence());
    }
    std::vector<input_event> events(6);
    const ssize_t got = ::read(reader, events.data(), events.size() * sizeof(input_event));
    ::close(reader);
    ASSERT_EQ(got, static_cast<ssize_t>(5 * sizeof(input_event)));
    const int values[] = {0, 440, 19999, 0, 0};  // silent from the open: a run before may not be
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(events[i].type, EV_SND);
        EXPECT_EQ(events[i].code, SND_TONE);
        EXPECT_EQ(events[i].value, values[i]);
    }
}

// The speaker is the event device of that name that takes tones (SND_TONE, bit 2 of the mask).
TEST_F(PcSpeakerFiles, TheDeviceFoundIsTheNamedOneThatTakesTones) {
    const auto device = [this](const char* event, const char* name, const char* sounds) {
        const std::filesystem::path folder = dir_ / event / "device";
        std::filesystem::create_directories(folder / "capabilities");
        std::ofstream(folder / "name") << name << "\n";
        std::ofstream(folder / "capabilities" / "snd") << sounds << "\n";
    };
    EXPECT_EQ(audio::FindPcSpeakerDevice(dir_.string()), "");
    device("event0", "AT Translated Set 2 keyboard", "6");
    device("event1", "PC Speaker", "2");  // a bell only
    EXPECT_EQ(audio::FindPcSpeakerDevice(dir_.string()), "");
    device("event2", "PC Speaker", "6");
    EXPECT_EQ(audio::FindPcSpeakerDevice(dir_.string()), "/dev/input/event2");
    EXPECT_EQ(audio::FindPcSpeakerDevice(Path("missing")), "");
}

// A refusal names the device and why, so that the line the program prints can say it.
TEST_F(PcSpeakerFiles, RefusalsNameTheDeviceAndTheCause) {
    std::ofstream(Path("plain")) << "not a speaker";
    ASSERT_EQ(::mkfifo(Path("unread").c_str(), 0600), 0);
    const struct {
        std::string device;
        std::string cause;
    } cases[] = {
        {Path("missing"), "No such file or directory"},
        {Path("plain"), "no device, FIFO or socket"},
        {dir_.string(), "no device, FIFO or socket"},
        {Path("unread"), "No such device or address"},  // a FIFO that no one reads
    };
    for (const auto& c : cases) {
        audio::PcSpeaker speaker;
        const Status opened = speaker.Open({Kind::Pcspkr, c.device});
        ASSERT_FALSE(opened) << c.device;
        EXPECT_FALSE(speaker.IsOpen());
        const std::string& why = opened.failure().message;
        EXPECT_NE(why.find(c.device), std::string::npos) << why;
        EXPECT_NE(why.find(c.cause), std::string::npos) << why;
        EXPECT_NE(why.find("the sound card sounds the tones"), std::string::npos) << why;
    }
}

}  // namespace
