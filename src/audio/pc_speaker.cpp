#include "audio/pc_speaker.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>

#include "platform/hardware.h"

namespace audio {
namespace {

using Kind = platform::SpeakerOutput::Kind;

constexpr std::string_view kPcSpeakerName = "PC Speaker";
constexpr std::string_view kAccess =
    "; for access, install the package's udev rule, which lets the user at the seat write to "
    "the PC speaker, or join the group that owns the device";

// What a signal handler may reach: the descriptor and how to silence it.
std::atomic<int> signal_descriptor{-1};
std::atomic<bool> signal_console{false};
std::atomic<bool> silenced_by_signal{false};

// False, with errno set, where the speaker did not take it.
bool WriteTone(int descriptor, Kind kind, std::uint16_t hz) {
    if (platform::IsRest(hz)) hz = 0;
    if (kind == Kind::Console) return ::ioctl(descriptor, KIOCSOUND, ConsoleCountOf(hz)) == 0;
    input_event event{};
    event.type = EV_SND;
    event.code = SND_TONE;
    event.value = hz;
    ssize_t written = 0;
    do {
        written = ::write(descriptor, &event, sizeof event);
    } while (written < 0 && errno == EINTR);
    if (written >= 0 && written != sizeof event) errno = EIO;
    return written == sizeof event;
}

// The first line of a file of sysfs; empty where there is none.
std::string FirstLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// The refusal of the speaker `name`, `place` what failed: its message the line the program
// prints, the cause of `failure` in it and then `advice`, how to get access.
Failure Refusal(const Failure& failure, std::string_view name, std::string place,
                std::string_view advice) {
    return {failure.error_number, std::move(place),
            "vrandolk: cannot open the PC speaker " + std::string(name) + " (" + failure.message +
                "), so the sound card sounds the tones" + std::string(advice),
            false};
}

// A Unix socket: connected to, as a FIFO or a device is opened.
int ConnectSocket(const std::string& path) {
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        ::close(descriptor);
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(descriptor);
        errno = error;
        return -1;
    }
    return descriptor;
}

// What failed, as the line says it: the system's text for its error, else `cause`.
Failure Cause(int error, std::string cause) {
    return {error, {}, error != 0 ? std::strerror(error) : std::move(cause), false};
}

// The input device, a FIFO that a reader holds (never waited for) or a socket: its descriptor.
Result<int> OpenInputDevice(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return Cause(errno, {});
    int descriptor = -1;
    // A listener that goes away must fail the write, for the program to say so, not end it.
    if (S_ISSOCK(info.st_mode) || S_ISFIFO(info.st_mode)) ::signal(SIGPIPE, SIG_IGN);
    if (S_ISSOCK(info.st_mode)) {
        descriptor = ConnectSocket(path);
    } else if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) {
        descriptor = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (descriptor >= 0)
            ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    } else {
        return Cause(0, "it is no device, FIFO or socket");
    }
    if (descriptor < 0) return Cause(errno, {});
    return descriptor;
}

// The controlling terminal, where it is a virtual console and the program may sound it.
Result<int> OpenConsole() {
    const int descriptor = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return Cause(errno, {});
    char keyboard_type = 0;
    Failure failure;
    if (::ioctl(descriptor, KDGKBTYPE, &keyboard_type) != 0) {
        failure = Cause(0, "the terminal is no virtual console");
    } else if (::ioctl(descriptor, KIOCSOUND, 0UL) != 0) {
        failure = Cause(errno, {});  // neither its owner nor allowed to configure it
    } else {
        return descriptor;
    }
    ::close(descriptor);
    return failure;
}

struct Handled {
    int signal_number;
    struct sigaction before;
};
Handled handled[] = {{SIGINT, {}},  {SIGTERM, {}}, {SIGHUP, {}}, {SIGQUIT, {}}, {SIGTSTP, {}},
                     {SIGSEGV, {}}, {SIGBUS, {}},  {SIGFPE, {}}, {SIGILL, {}},  {SIGABRT, {}}};

void SilenceNow() {
    const int descriptor = signal_descriptor.load();
    if (descriptor < 0) return;
    WriteTone(descriptor, signal_console.load() ? Kind::Console : Kind::Pcspkr, 0);
    silenced_by_signal = true;
}

void OnSignal(int signal_number, siginfo_t* info, void* context);

// With the signal's information, which a handler there before may want in turn.
void Install(int signal_number) {
    struct sigaction action {};
    action.sa_sigaction = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    ::sigaction(signal_number, &action, nullptr);
}

void OnSignal(int signal_number, siginfo_t* info, void* context) {
    const int saved = errno;
    SilenceNow();
    for (const Handled& entry : handled) {
        if (entry.signal_number != signal_number) continue;
        const auto before = entry.before.sa_handler;
        if (before != SIG_DFL && before != SIG_IGN) {
            // SDL's: a closed window, which shuts down as Esc does; or a sanitizer's, which
            // takes the information.
            if ((entry.before.sa_flags & SA_SIGINFO) != 0) {
                entry.before.sa_sigaction(signal_number, info, context);
            } else {
                before(signal_number);
            }
            errno = saved;
            return;
        }
        if (before == SIG_IGN) break;
        // As the signal would have done: stop (and carry on when continued), or end.
        ::signal(signal_number, SIG_DFL);
        sigset_t unblock;
        sigemptyset(&unblock);
        sigaddset(&unblock, signal_number);
        ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
        ::raise(signal_number);
        Install(signal_number);
    }
    errno = saved;
}

}  // namespace

unsigned long ConsoleCountOf(std::uint16_t hz) {
    return hz == 0 ? 0 : platform::kTimerClockHz / hz;
}

std::string FindPcSpeakerDevice(const std::string& classes) {
    DIR* folder = ::opendir(classes.c_str());
    if (folder == nullptr) return {};
    std::string found;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string event = entry->d_name;
        if (!event.starts_with("event")) continue;
        const std::string device = classes + "/" + event + "/device/";
        if (FirstLine(device + "name") != kPcSpeakerName) continue;
        // The sound events it takes, a mask in hex: it must take tones.
        const unsigned long sounds =
            std::strtoul(FirstLine(device + "capabilities/snd").c_str(), nullptr, 16);
        if ((sounds >> SND_TONE & 1) == 0) continue;
        found = "/dev/input/" + event;
        break;
    }
    ::closedir(folder);
    return found;
}

Status PcSpeaker::Open(const platform::SpeakerOutput& speaker) {
    kind_ = speaker.kind;
    if (speaker.kind == Kind::Console) {
        const Result<int> console = OpenConsole();
        if (!console) {
            return Refusal(console.failure(), "of the console", "open /dev/tty",
                           "; the console's speaker sounds for the console's owner or with "
                           "CAP_SYS_TTY_CONFIG");
        }
        descriptor_ = *console;
        return Done{};
    }
    const std::string device = speaker.device.empty() ? FindPcSpeakerDevice() : speaker.device;
    if (device.empty()) {
        return Refusal(Cause(0, "no input device is named \"PC Speaker\""), "device",
                       "find the PC speaker", "; the pcspkr module makes it (modprobe pcspkr)");
    }
    device_ = device;
    const Result<int> opened = OpenInputDevice(device);
    if (!opened) {
        const int error = opened.failure().error_number;
        return Refusal(opened.failure(), device, "open " + device,
                       error == EACCES || error == EPERM ? kAccess : "");
    }
    descriptor_ = *opened;
    // As the console's check does: a run killed before may have left it sounding. A device that
    // takes nothing says so at the first tone.
    Silence();
    return Done{};
}

PcSpeaker::~PcSpeaker() { Close(); }

void PcSpeaker::Close() {
    if (descriptor_ < 0) return;
    int expected = descriptor_;
    signal_descriptor.compare_exchange_strong(expected, -1);  // no signal writes to it after
    ::close(std::exchange(descriptor_, -1));
}

bool PcSpeaker::Sound(std::uint16_t hz) {
    return descriptor_ < 0 || WriteTone(descriptor_, kind_, hz);
}

std::string PcSpeaker::LostLine(int error) const {
    const std::string name = kind_ == Kind::Console ? "of the console" : device_;
    return "vrandolk: the PC speaker " + name + " takes no more tones (" + std::strerror(error) +
           ")";
}

void SilenceOnSignals(const PcSpeaker& speaker) {
    signal_descriptor = speaker.descriptor();
    signal_console = speaker.kind() == Kind::Console;
    for (Handled& entry : handled) {
        ::sigaction(entry.signal_number, nullptr, &entry.before);
        // Ignored when the program began (nohup): it goes on sounding, as it goes on playing.
        if (entry.before.sa_handler == SIG_IGN) continue;
        Install(entry.signal_number);
    }
}

bool TakeSilencedBySignal() { return silenced_by_signal.exchange(false); }

}  // namespace audio
