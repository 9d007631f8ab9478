#include "midi/midi_ports.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "midi/port_choice.h"
#include "midi/rtmidi_library.h"

namespace midi {
namespace {

using std::chrono::milliseconds;

// The port list is looked at this often, on the main thread: a look asks the MIDI system.
constexpr auto kLookEvery = milliseconds(500);
constexpr const char* kClientName = "vrandolk";
constexpr const char* kPortName = "in";

Failure Refused(std::string message) { return Failure{0, {}, std::move(message), false}; }

Result<RtMidiApi> ChosenApi() {
    const char* chosen = std::getenv("VRANDOLK_MIDI_API");
    if (chosen == nullptr || *chosen == '\0') return RTMIDI_API_UNSPECIFIED;
    if (std::strcmp(chosen, "alsa") == 0) return RTMIDI_API_LINUX_ALSA;
    if (std::strcmp(chosen, "jack") == 0) return RTMIDI_API_UNIX_JACK;
    return Refused("VRANDOLK_MIDI_API=" + std::string(chosen) +
                   " is no MIDI system (alsa or jack)");
}

// A device of RtMidi's, not yet on a port, or why there is none.
Result<RtMidiWrapper*> Create(const RtMidiCalls& rt) {
    const auto api = ChosenApi();
    if (!api) return api.failure();
    RtMidiWrapper* device = nullptr;
    const std::string said = Quietly([&] { device = rt.in_create(*api, kClientName, 100); });
    if (device != nullptr && device->ok) return device;
    if (device != nullptr) rt.in_free(device);
    return Refused(said.empty() ? "RtMidi found no MIDI system" : said);
}

// The input ports' names; empty when the list could not be read.
std::vector<std::string> Names(const RtMidiCalls& rt, RtMidiWrapper* device, std::string& said) {
    std::vector<std::string> names;
    said = Quietly([&] {
        device->ok = true;
        const unsigned count = rt.port_count(device);
        for (unsigned i = 0; device->ok && i < count; ++i) {
            int length = 0;
            if (rt.port_name(device, i, nullptr, &length) != 0 || length <= 0) continue;
            std::string name(static_cast<std::size_t>(length), '\0');
            if (rt.port_name(device, i, name.data(), &length) < 0) continue;
            name.resize(std::strlen(name.c_str()));
            names.push_back(name);
        }
    });
    if (!device->ok) names.clear();
    return names;
}

// From RtMidi's thread for the port: channel messages only, whole as RtMidi gives them.
void Arrived(double, const unsigned char* bytes, std::size_t size, void* queue) {
    if (size < 2 || bytes[0] < 0x80 || bytes[0] >= 0xF0) return;
    const platform::MidiMessage message{bytes[0], bytes[1],
                                        static_cast<std::uint8_t>(size > 2 ? bytes[2] : 0)};
    static_cast<MessageQueue*>(queue)->Push(message);
}

Input* the_input = nullptr;

}  // namespace

Result<std::vector<std::string>> ListPorts() {
    const auto rt = LoadRtMidi();
    if (!rt) return rt.failure();
    const auto device = Create(**rt);
    if (!device) return device.failure();
    std::string said;
    std::vector<std::string> names = Names(**rt, *device, said);
    (*rt)->in_free(*device);
    if (names.empty() && !said.empty()) return Refused(said);
    return names;
}

Input* Input::Open(const std::string& wanted, Say say) {
    const auto rt = LoadRtMidi();
    const auto lister = rt ? Create(**rt) : Result<RtMidiWrapper*>(rt.failure());
    if (!lister) {
        say("MIDI input cannot start: " + lister.failure().message);
        return nullptr;
    }
    std::string said;
    const auto chosen = ChoosePorts(Names(**rt, *lister, said), wanted);
    if (!chosen) {
        say(chosen.failure().message + (said.empty() ? "" : " (" + said + ")"));
        (*rt)->in_free(*lister);
        return nullptr;
    }
    auto* input = new Input(std::move(say));
    input->lister_ = *lister;
    for (const std::string& name : *chosen) input->OpenPort(name);
    if (input->ports_.empty()) {
        (*rt)->in_free(*lister);
        delete input;
        return nullptr;
    }
    the_input = input;
    // RtMidi's threads are stopped before the libraries under them end with the process.
    std::atexit(CloseAll);
    return input;
}

void Input::OpenPort(const std::string& name) {
    const RtMidiCalls& rt = **LoadRtMidi();
    const auto device = Create(rt);
    if (!device) {
        say_("MIDI port " + name + " cannot be opened: " + device.failure().message);
        return;
    }
    std::string said;
    const auto names = Names(rt, *device, said);
    const auto at = std::find(names.begin(), names.end(), name);
    if (at == names.end()) {
        say_("MIDI port " + name + " went away before it was opened");
        rt.in_free(*device);
        return;
    }
    said = Quietly([&] {
        rt.set_callback(*device, Arrived, &queue_);
        rt.open_port(*device, static_cast<unsigned>(at - names.begin()), kPortName);
        rt.ignore_types(*device, true, true, true);
    });
    if (!(*device)->ok) {
        say_("MIDI port " + name + " cannot be opened" + (said.empty() ? "" : ": " + said));
        rt.in_free(*device);
        return;
    }
    ports_.push_back({name, *device});
}

void Input::Watch(std::chrono::steady_clock::time_point now) {
    if (now < next_look_) return;
    next_look_ = now + kLookEvery;
    std::string said;
    const auto names = Names(**LoadRtMidi(), lister_, said);
    if (!lister_->ok) return;  // no answer is no news
    for (Port& port : ports_) {
        if (port.gone || std::find(names.begin(), names.end(), port.name) != names.end()) continue;
        port.gone = true;
        say_("MIDI port " + port.name + " went away");
    }
}

void Input::CloseAll() {
    const RtMidiCalls& rt = **LoadRtMidi();
    for (const Port& port : the_input->ports_) rt.in_free(port.device);
    the_input->ports_.clear();
}

}  // namespace midi
