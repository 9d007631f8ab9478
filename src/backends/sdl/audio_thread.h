// What the audio thread needs of the system: a real-time priority, so that a machine busy with
// other work at normal priority never starves the sound card; a lock that lends it to the
// program thread holding it; and quiet from ALSA about the card's restarts.
#pragma once

#include <pthread.h>

#include <cstdint>

namespace platform::sdl {

// Numbered as the trace writes them.
enum class ThreadPriority {
    Normal = 0,           // refused: the thread stays at normal priority
    RealTime = 1,         // raised to SCHED_FIFO here
    AlreadyRealTime = 2,  // the driver's own thread was real-time already (a sound server's)
};

// Raises the calling thread to real-time priority if the system lets it: directly (root,
// CAP_SYS_NICE or RLIMIT_RTPRIO, raised to its hard limit first), else through a desktop's
// RealtimeKit. Never lowers a thread that is real-time already.
ThreadPriority RaiseAudioThread();

// With SDL's ALSA driver: ALSA writes its own lines on standard error, for every restart of the
// card after it ran dry (which the speaker lets happen on purpose while it is silent, and counts
// itself) and, many of them, for a machine without a card. The program's own line says what
// matters to its user, so the library says nothing.
void QuietAlsa();

// Sleeps until `ns` on the steady clock, to the wake-up: a deadline, not a length.
void SleepUntilNs(std::int64_t ns);

// A mutex with priority inheritance: a program thread holding it for a moment runs at the
// waiting audio thread's priority until it lets go.
class AudioLock {
public:
    AudioLock();
    ~AudioLock();
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;
    void lock() { pthread_mutex_lock(&mutex_); }
    void unlock() { pthread_mutex_unlock(&mutex_); }
    // Waits, the lock held, until Notify; may wake early, as any condition variable.
    void Wait() { pthread_cond_wait(&wake_, &mutex_); }
    // The same, but no later than `ns` on the steady clock.
    void WaitUntilNs(std::int64_t ns);
    void Notify() { pthread_cond_signal(&wake_); }

private:
    pthread_mutex_t mutex_;
    pthread_cond_t wake_;
};

}  // namespace platform::sdl
