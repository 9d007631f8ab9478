#include "backends/sdl/audio_thread.h"

#include <SDL.h>
#include <dlfcn.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform::sdl {
namespace {

// Above every normal thread, below a sound server's own threads (PipeWire's run at 83 to 88)
// and within RealtimeKit's usual limit of 20.
constexpr int kRealTimePriority = 20;

bool IsRealTime() {
    const int policy = sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
    return policy == SCHED_FIFO || policy == SCHED_RR;
}

bool SetFifo(int priority) {
    sched_param param{};
    param.sched_priority = priority;
    // For the calling thread only; a child process starts at normal priority again.
    return sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0;
}

using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);

// The library's own lines (a card restarted after an underrun, eight lines for a machine without
// a card) are not the program's: it says in one line of its own what went wrong.
extern "C" void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// The steady clock is CLOCK_MONOTONIC; an absolute deadline takes no drift from a signal.
timespec SteadyDeadline(std::int64_t ns) {
    timespec until{};
    until.tv_sec = static_cast<time_t>(ns / 1000000000);
    until.tv_nsec = static_cast<long>(ns % 1000000000);
    return until;
}

}  // namespace

ThreadPriority RaiseAudioThread() {
    if (IsRealTime()) return ThreadPriority::AlreadyRealTime;
    if (SetFifo(kRealTimePriority)) return ThreadPriority::RealTime;
    rlimit limit{};
    if (getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_max > 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_RTPRIO, &limit);
        const auto allowed = static_cast<int>(std::min<rlim_t>(limit.rlim_max, kRealTimePriority));
        if (SetFifo(allowed)) return ThreadPriority::RealTime;
    }
    // A desktop's RealtimeKit, through SDL's D-Bus client: it grants its own highest priority.
    if (SDL_LinuxSetThreadPriorityAndPolicy(gettid(), SDL_THREAD_PRIORITY_TIME_CRITICAL,
                                            SCHED_FIFO) == 0 &&
        IsRealTime()) {
        return ThreadPriority::RealTime;
    }
    return ThreadPriority::Normal;
}

void QuietAlsa() {
    // SDL links ALSA itself; the program does not, so it looks the call up where SDL's copy of
    // the library has it.
    using SetHandler = int (*)(ErrorHandler);
    const auto set_handler =
        reinterpret_cast<SetHandler>(dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler"));
    if (set_handler != nullptr) set_handler(DropAlsaMessage);
}

void SleepUntilNs(std::int64_t ns) {
    const timespec until = SteadyDeadline(ns);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

AudioLock::AudioLock() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init(&mutex_, &attributes);
    pthread_mutexattr_destroy(&attributes);
    pthread_condattr_t condition;
    pthread_condattr_init(&condition);
    pthread_condattr_setclock(&condition, CLOCK_MONOTONIC);
    pthread_cond_init(&wake_, &condition);
    pthread_condattr_destroy(&condition);
}

void AudioLock::WaitUntilNs(std::int64_t ns) {
    const timespec until = SteadyDeadline(ns);
    pthread_cond_timedwait(&wake_, &mutex_, &until);
}

AudioLock::~AudioLock() {
    pthread_cond_destroy(&wake_);
    pthread_mutex_destroy(&mutex_);
}

}  // namespace platform::sdl
