// The queue between RtMidi's threads and the main loop: in order, its descriptor readable
// exactly while it holds something, and a flood that fills it never leaves a note sounding.
#include "midi/message_queue.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <map>
#include <random>
#include <thread>
#include <vector>

namespace {

using platform::MidiMessage;

// Pushes messages into a MessageQueue and compares what Pop gives back, with the descriptor polled
// on the way. Three tests run in one thread and check the exact order before and after the queue
// is full; the last pushes from three threads and checks only bounds and how notes end. Drain
// empties the queue, so what is pushed after it meets a queue with room again.
MidiMessage On(std::uint8_t key, std::uint8_t channel = 0) {
    return {static_cast<std::uint8_t>(0x90 | channel), key, 100};
}
MidiMessage Off(std::uint8_t key, std::uint8_t channel = 0) {
    return {static_cast<std::uint8_t>(0x80 | channel), key, 0};
}
MidiMessage Bend(std::uint8_t value) { return {0xE0, 0, value}; }

// A timeout of 0 makes poll return at once, so this asks about the present moment and cannot hang
// a test.
bool Readable(int fd) {
    pollfd watched{fd, POLLIN, 0};
    return ::poll(&watched, 1, 0) == 1;
}

std::vector<MidiMessage> Drain(midi::MessageQueue& queue) {
    std::vector<MidiMessage> taken;
    while (const auto message = queue.Pop()) taken.push_back(*message);
    return taken;
}

TEST(MessageQueue, KeepsTheOrderAndItsDescriptorIsReadableWhileItHoldsOne) {
    midi::MessageQueue queue;
    ASSERT_GE(queue.Fd(), 0);
    EXPECT_FALSE(Readable(queue.Fd()));
    queue.Push(On(60));
    queue.Push(Bend(10));
    EXPECT_TRUE(Readable(queue.Fd()));
    EXPECT_EQ(queue.Pop(), On(60));
    EXPECT_TRUE(Readable(queue.Fd())) << "one is still there";
    queue.Push(Off(60));
    EXPECT_EQ(Drain(queue), (std::vector<MidiMessage>{Bend(10), Off(60)}));
    EXPECT_FALSE(Readable(queue.Fd()));
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(queue.Pop(), std::nullopt);
}

MidiMessage Control(std::uint8_t controller, std::uint8_t value) {
    return {0xB0, controller, value};
}

// Once full, the queue holds one waiting message for each key and wheel. A later one replaces it
// but keeps its place: On(5), Bend(3), On(6), Off(5), Bend(9) is read as Off(5), Bend(9), On(6).
TEST(MessageQueue, WhatComesOnceItIsFullIsEachKeysAndWheelsLastWord) {
    constexpr std::size_t kFull = midi::MessageQueue::kCapacity;
    struct Case {
        const char* what;
        std::vector<MidiMessage> after;  // what comes once the queue is full
        std::vector<MidiMessage> read;   // what is read after what filled it
    };
    const Case cases[] = {
        {"a key struck and let go is let go, in the order they first came",
         {On(5), Bend(3), On(6), Off(5), Control(7, 1), Bend(9)},
         {Off(5), Bend(9), On(6)}},
        {"a key let go and struck again sounds",
         {Off(5), MidiMessage{0x90, 5, 1}},
         {MidiMessage{0x90, 5, 1}}},
        {"a note-on of velocity 0 lets go", {On(5), MidiMessage{0x90, 5, 0}}, {Off(5)}},
        {"controllers are dropped", {Control(64, 127), Control(64, 0)}, {}},
    };
    for (const Case& c : cases) {
        midi::MessageQueue queue;
        for (std::size_t i = 0; i < kFull; ++i) queue.Push(Off(1));
        for (const auto& message : c.after) queue.Push(message);
        // Replaced messages count as dropped, as controllers do: in the first case six come, three
        // are read, and three are dropped.
        EXPECT_EQ(queue.Dropped(), c.after.size() - c.read.size()) << c.what;
        std::vector<MidiMessage> expected(kFull, Off(1));
        expected.insert(expected.end(), c.read.begin(), c.read.end());
        EXPECT_EQ(Drain(queue), expected) << c.what;
        EXPECT_FALSE(Readable(queue.Fd())) << c.what;
        // Once drained, the queue takes messages in full again: both bends come out, not just the
        // last.
        queue.Push(Bend(1));
        queue.Push(Bend(2));
        EXPECT_EQ(Drain(queue), (std::vector<MidiMessage>{Bend(1), Bend(2)})) << c.what;
    }
}

TEST(MessageQueue, WhatComesWhileTheLastWordsAreReadFollowsThem) {
    midi::MessageQueue queue;
    for (std::size_t i = 0; i < midi::MessageQueue::kCapacity; ++i) queue.Push(Bend(0));
    queue.Push(On(5));
    queue.Push(On(6));
    // The Pop that ends the loop has already taken On(5). Off(5) therefore starts a new entry
    // behind On(6), while Off(6) takes the place of the On(6) still waiting, which gives Off(6)
    // before Off(5).
    while (queue.Pop() == Bend(0)) {
    }  // On(5) was read
    EXPECT_TRUE(Readable(queue.Fd())) << "On(6) is still to be read";
    queue.Push(Off(5));
    queue.Push(Off(6));
    EXPECT_EQ(Drain(queue), (std::vector<MidiMessage>{Off(6), Off(5)}));
}

// Whether each note ends held, after `messages`: key by channel, true for held.
std::map<int, bool> Held(const std::vector<MidiMessage>& messages) {
    std::map<int, bool> held;
    for (const auto& message : messages) {
        // Channel times 128 plus key, so the same key on two channels is two notes: key 5 on
        // channel 2 is 261.
        const int note = (message.status & 0x0F) * 128 + message.data1;
        if (message.IsNoteOn()) held[note] = true;
        if (message.IsNoteOff()) held[note] = false;
    }
    return held;
}

// Each thread plays on its own channel, so the last word on a note comes from one thread and its
// order is known however the threads interleave. The bends all go to channel 0 and share one
// wheel.
TEST(MessageQueue, AFloodFromSeveralThreadsLeavesEveryNoteLetGoAsItWas) {
    midi::MessageQueue queue;
    std::vector<std::vector<MidiMessage>> sent(3);
    std::vector<std::thread> ports;
    for (std::size_t port = 0; port < sent.size(); ++port) {
        ports.emplace_back([&queue, &sent, port] {
            std::mt19937 random(static_cast<unsigned>(port));
            for (int i = 0; i < 20000; ++i) {
                const auto key = static_cast<std::uint8_t>(random() % 24);
                const auto channel = static_cast<std::uint8_t>(port);
                const MidiMessage message = random() % 3 == 0   ? Bend(key)
                                            : random() % 2 == 0 ? On(key, channel)
                                                                : Off(key, channel);
                // Each thread writes to its own element, and `sent` is not resized while they run,
                // so no lock is needed.
                sent[port].push_back(message);
                queue.Push(message);
            }
        });
    }
    for (auto& port : ports) port.join();
    const std::vector<MidiMessage> taken = Drain(queue);
    // The full queue, then at most a word for each of the 3 channels' 24 keys and their wheel.
    EXPECT_LE(taken.size(), midi::MessageQueue::kCapacity + 3 * 24 + 1);
    EXPECT_EQ(queue.Dropped(), 60000u - taken.size());
    std::map<int, bool> expected;
    // merge leaves out keys already present, but nothing is lost because the channels keep the
    // three maps apart.
    for (const auto& one : sent) expected.merge(Held(one));
    for (const auto& [note, held] : Held(taken)) {
        // Fails where a note is read as held though its thread had let it go.
        EXPECT_TRUE(!held || expected[note]) << "note " << note << " would sound on";
    }
}

}  // namespace
