#include "midi/rtmidi_library.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <sstream>

#include "core/loaded_library.h"

namespace midi {
namespace {

constexpr const char* kLibrary = "librtmidi.so.6";

// The first message ALSA or JACK printed while a call was watched; they may print from their
// own threads too, which is dropped.
struct LibraryMessages {
    std::mutex lock;
    bool watching = false;
    std::string first;

    void Say(const std::string& text) {
        std::lock_guard<std::mutex> hold(lock);
        if (watching && first.empty()) first = text;
    }
};

LibraryMessages& Messages() {
    // Never destroyed: JACK's threads may print while the process exits.
    static LibraryMessages& messages = *new LibraryMessages;
    return messages;
}

// ALSA's error handler, as alsa/error.h has it.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);
using JackPrinter = void (*)(const char*);
using SetJackPrinter = void (*)(JackPrinter);

void AlsaSaid(const char*, int, const char*, int error, const char* format, ...) {
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    std::string said = text;
    if (error != 0) said += std::string(": ") + std::strerror(error < 0 ? -error : error);
    Messages().Say(said);
}

void JackSaid(const char* text) { Messages().Say(text); }

// The libraries under RtMidi print to the terminal unless told otherwise.
void QuietenLibraries(const LoadedLibrary& library) {
    if (auto set = library.Symbol<SetAlsaErrorHandler>("snd_lib_error_set_handler")) {
        set(AlsaSaid);
    }
    for (const char* name : {"jack_set_error_function", "jack_set_info_function"}) {
        if (auto set = library.Symbol<SetJackPrinter>(name)) set(JackSaid);
    }
}

Result<const RtMidiCalls*> Load() {
    static LoadedLibrary library(kLibrary);
    if (!library.Loaded()) {
        return Failure{
            0, {}, std::string(kLibrary) + " cannot be loaded (Debian's librtmidi6)", false};
    }
    QuietenLibraries(library);
    static RtMidiCalls calls;
    const bool found = library.Find("rtmidi_in_create", calls.in_create) &&
                       library.Find("rtmidi_in_free", calls.in_free) &&
                       library.Find("rtmidi_get_port_count", calls.port_count) &&
                       library.Find("rtmidi_get_port_name", calls.port_name) &&
                       library.Find("rtmidi_open_port", calls.open_port) &&
                       library.Find("rtmidi_in_set_callback", calls.set_callback) &&
                       library.Find("rtmidi_in_ignore_types", calls.ignore_types);
    if (!found) return Failure{0, {}, std::string(kLibrary) + " lacks " + ::dlerror(), false};
    return &calls;
}

// RtMidi's reason as a clause: "MidiInJack::initialize: JACK server not running?" gives
// "JACK server not running?"; the first line, without its full stop.
std::string Clause(std::string text) {
    const auto start = text.find_first_not_of("\n ");
    text = start == text.npos ? "" : text.substr(start);
    text = text.substr(0, text.find('\n'));
    if (const auto colon = text.find(": ");
        colon != text.npos && text.substr(0, colon).find("::") != text.npos) {
        text = text.substr(colon + 2);
    }
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

Result<const RtMidiCalls*> LoadRtMidi() {
    static const Result<const RtMidiCalls*> loaded = Load();
    return loaded;
}

std::string Quietly(const std::function<void()>& call) {
    auto& messages = Messages();
    {
        std::lock_guard<std::mutex> hold(messages.lock);
        messages.watching = true;
        messages.first.clear();
    }
    std::ostringstream kept;
    std::streambuf* const terminal = std::cerr.rdbuf(kept.rdbuf());
    call();
    std::cerr.rdbuf(terminal);
    std::string library;
    {
        std::lock_guard<std::mutex> hold(messages.lock);
        messages.watching = false;
        library = messages.first;
    }
    std::string reason = Clause(kept.str());
    if (reason.empty()) return Clause(library);
    return library.empty() ? reason : reason + "; " + Clause(library);
}

}  // namespace midi
