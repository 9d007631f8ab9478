// A MIDI keyboard for the tests and the benchmark: a JACK client with one output port, playing
// what its standard input says, a command a line, each answered by a line once it has gone:
//   on KEY [VELOCITY]   a note-on on channel 1      -> "sent NS", NS its steady-clock moment
//   off KEY             its note-off                -> "sent NS"
//   flood COUNT         COUNT messages as fast as JACK takes them: note-ons, bends and
//                       note-offs, every note let go again at the end -> "sent NS"
//   connected           waits until a port reads this one -> "connected"
//   quit                ends the client, and its port with it
//   midi_sender CLIENT_NAME    prints "ready PORT" (its full name) once it runs.
#include <jack/jack.h>
#include <jack/midiport.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Message = std::array<std::uint8_t, 3>;

// What the main thread hands the process callback, one batch at a time.
struct Batch {
    std::vector<Message> messages;
    std::size_t next = 0;
    std::int64_t first_ns = 0;  // when its first message went
};

std::atomic<Batch*> pending{nullptr};
std::atomic<Batch*> done{nullptr};
jack_port_t* port = nullptr;

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int Process(jack_nframes_t frames, void*) {
    void* buffer = jack_port_get_buffer(port, frames);
    jack_midi_clear_buffer(buffer);
    Batch* batch = pending.load(std::memory_order_acquire);
    if (batch == nullptr) return 0;
    if (batch->next == 0) batch->first_ns = NowNs();
    while (batch->next < batch->messages.size()) {
        const Message& message = batch->messages[batch->next];
        if (jack_midi_event_write(buffer, 0, message.data(), message.size()) != 0) break;
        ++batch->next;
    }
    if (batch->next == batch->messages.size()) {
        pending.store(nullptr, std::memory_order_relaxed);
        done.store(batch, std::memory_order_release);
    }
    return 0;
}

// Plays `messages` and waits until JACK has taken the last of them.
std::int64_t Send(std::vector<Message> messages) {
    Batch batch{std::move(messages)};
    pending.store(&batch, std::memory_order_release);
    while (done.load(std::memory_order_acquire) != &batch) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    done.store(nullptr);
    return batch.first_ns;
}

std::vector<Message> Flood(int count) {
    std::vector<Message> messages;
    for (int i = 0; static_cast<int>(messages.size()) < count; ++i) {
        const auto key = static_cast<std::uint8_t>(48 + i % 24);
        const auto bend = static_cast<std::uint8_t>(i % 128);
        messages.push_back({0x90, key, 100});
        messages.push_back({0xE0, 0, bend});
        messages.push_back({0x80, key, 0});
    }
    messages.push_back({0xE0, 0, 64});  // the wheel back in the middle
    return messages;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CLIENT_NAME\n", argv[0]);
        return 2;
    }
    jack_client_t* client = jack_client_open(argv[1], JackNoStartServer, nullptr);
    if (client == nullptr) {
        std::fprintf(stderr, "midi_sender: no JACK server\n");
        return 1;
    }
    port = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client, Process, nullptr);
    if (port == nullptr || jack_activate(client) != 0) {
        std::fprintf(stderr, "midi_sender: the port cannot be made\n");
        return 1;
    }
    std::cout << "ready " << jack_port_name(port) << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string command;
        int number = 0;
        int velocity = 100;
        words >> command >> number >> velocity;
        const auto key = static_cast<std::uint8_t>(number);
        if (command == "on") {
            std::cout << "sent " << Send({{0x90, key, static_cast<std::uint8_t>(velocity)}})
                      << std::endl;
        } else if (command == "off") {
            std::cout << "sent " << Send({{0x80, key, 0}}) << std::endl;
        } else if (command == "flood") {
            std::cout << "sent " << Send(Flood(number)) << std::endl;
        } else if (command == "connected") {
            while (jack_port_connected(port) == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            std::cout << "connected" << std::endl;
        } else if (command == "quit") {
            break;
        }
    }
    jack_client_close(client);
}
