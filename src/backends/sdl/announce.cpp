// The window's voice: with --announce the announcements are spoken through speech-dispatcher,
// the system's usual voice. A thread of its own talks to the speech service, so the main loop
// never waits for it; a tone's readout is said only after half a second without a key or
// another announcement. Without a speech service one line says so, and the program carries on
// silent. Its library (and GLib under it) is loaded only then: a program that says nothing
// neither starts slower nor takes more memory for it.
#include <dlfcn.h>
#include <libspeechd.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "backends/sdl/backend.h"
#include "core/cp437.h"
#include "platform/announce.h"
#include "platform/console.h"

namespace platform::sdl {
namespace {

using std::chrono::steady_clock;

// How long the end of the program waits for its last sentences to reach the speech service.
constexpr auto kLastWordsWait = std::chrono::milliseconds(300);

struct Voice {
    std::mutex lock;
    std::condition_variable changed;
    bool on = false;
    std::deque<std::string> sentences;  // UTF-8, to be said now
    std::string readout;
    bool readout_due = false;
    steady_clock::time_point readout_at{};
    bool busy = false;  // a sentence is on its way to the service
};

Voice& TheVoice() {
    // Never destroyed: its thread may still be talking while the process exits.
    static Voice& voice = *new Voice;
    return voice;
}

// What the program calls of libspeechd.
struct Speech {
    decltype(&spd_open2) open = nullptr;
    decltype(&spd_say) say = nullptr;
};

// The latest of each kind of value is what matters: speech-dispatcher's "text" priority says
// only the newest of several that come while it speaks, so a held key that changes the delay
// leaves no backlog of numbers behind it.
void Talk(const Speech& speech, SPDConnection* connection) {
    auto& v = TheVoice();
    std::unique_lock<std::mutex> hold(v.lock);
    for (;;) {
        if (v.sentences.empty() && v.readout_due && steady_clock::now() >= v.readout_at) {
            v.sentences.push_back(v.readout);
            v.readout_due = false;
        }
        if (v.sentences.empty()) {
            if (v.readout_due) {
                v.changed.wait_until(hold, v.readout_at);
            } else {
                v.changed.wait(hold);
            }
            continue;
        }
        const std::string sentence = v.sentences.front();
        v.sentences.pop_front();
        v.busy = true;
        hold.unlock();
        speech.say(connection, SPD_TEXT, sentence.c_str());
        hold.lock();
        v.busy = false;
        v.changed.notify_all();
    }
}

// The library's functions, or why there are none.
bool LoadSpeech(Speech& speech, std::string& why) {
    void* library = ::dlopen("libspeechd.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        why = "libspeechd2 is not installed";
        return false;
    }
    speech.open = reinterpret_cast<decltype(&spd_open2)>(::dlsym(library, "spd_open2"));
    speech.say = reinterpret_cast<decltype(&spd_say)>(::dlsym(library, "spd_say"));
    if (speech.open != nullptr && speech.say != nullptr) return true;
    why = "libspeechd2 is too old";
    return false;
}

// Said in the program's words: the library's own reasons are garbled sentences.
void SaySilent(const std::string& why) {
    WriteConsoleLine("vrandolk: no speech service (" + why + "), the announcements stay silent",
                     ConsoleStream::Error);
    // Started from the desktop's menu, nobody reads that line.
    if (::isatty(STDERR_FILENO) != 1) NoticeInTitle("no voice: " + why);
}

void Open() {
    Speech speech;
    std::string why;
    SPDConnection* connection = nullptr;
    if (LoadSpeech(speech, why)) {
        char* error = nullptr;
        connection = speech.open("vrandolk", "main", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
        if (connection == nullptr) why = "speech-dispatcher could not be reached or started";
        std::free(error);
    }
    if (connection == nullptr) {
        SaySilent(why);
        auto& v = TheVoice();
        std::lock_guard<std::mutex> hold(v.lock);
        v.on = false;
        v.sentences.clear();
        v.readout_due = false;
        v.changed.notify_all();
        return;
    }
    Talk(speech, connection);
}

}  // namespace

void HeardKey() {
    auto& v = TheVoice();
    std::lock_guard<std::mutex> hold(v.lock);
    v.readout_due = false;
}

void SayLastWords() {
    auto& v = TheVoice();
    std::unique_lock<std::mutex> hold(v.lock);
    if (!v.on) return;
    v.readout_due = false;
    v.changed.wait_for(hold, kLastWordsWait, [&v] { return v.sentences.empty() && !v.busy; });
}

}  // namespace platform::sdl

namespace platform {

void SpeakAnnouncements() {
    auto& v = sdl::TheVoice();
    {
        std::lock_guard<std::mutex> hold(v.lock);
        if (v.on) return;
        v.on = true;
    }
    // Connecting may start the service: the program does not wait for that either.
    std::thread(sdl::Open).detach();
}

void Announce(std::string_view text, AnnounceKind kind) {
    auto& v = sdl::TheVoice();
    std::lock_guard<std::mutex> hold(v.lock);
    if (!v.on) return;
    const std::string sentence = Cp437ToUtf8(text);
    if (kind == AnnounceKind::ToneReadout) {
        v.readout = sentence;
        v.readout_due = true;
        v.readout_at = std::chrono::steady_clock::now() + kToneReadoutQuiet;
    } else {
        v.readout_due = false;
        v.sentences.push_back(sentence);
    }
    v.changed.notify_all();
}

}  // namespace platform
