// How late a real-time thread wakes on this machine: it sleeps to one absolute moment after
// another, a period apart (an audio thread's rhythm), and counts how far past each it woke.
// Where the machine itself stalls (a virtual machine's CPU descheduled by its host), no
// priority helps, and no buffer shorter than the stall keeps a card from running dry.
//   bench_wake_probe SECONDS PERIOD_US
// prints: wakes median_us p99_us max_us over_1ms over_2.5ms over_5ms
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SECONDS PERIOD_US\n", argv[0]);
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    const long period_ns = std::atol(argv[2]) * 1000;
    sched_param param{};
    param.sched_priority = 20;  // the program's audio thread's
    if (sched_setscheduler(0, SCHED_FIFO, &param) != 0) std::perror("bench_wake_probe: SCHED_FIFO");
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC, &at);
    const auto wakes = static_cast<std::size_t>(seconds * 1e9 / static_cast<double>(period_ns));
    std::vector<std::int64_t> late;
    late.reserve(wakes);
    for (std::size_t i = 0; i < wakes; ++i) {
        at.tv_nsec += period_ns;
        while (at.tv_nsec >= 1'000'000'000) {
            at.tv_nsec -= 1'000'000'000;
            ++at.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        late.push_back((now.tv_sec - at.tv_sec) * 1'000'000'000LL + (now.tv_nsec - at.tv_nsec));
    }
    const auto over = [&late](std::int64_t ns) {
        return std::count_if(late.begin(), late.end(), [ns](std::int64_t x) { return x > ns; });
    };
    const long over_1 = over(1'000'000);
    const long over_2 = over(2'500'000);
    const long over_5 = over(5'000'000);
    std::sort(late.begin(), late.end());
    std::printf("%zu %lld %lld %lld %ld %ld %ld\n", late.size(),
                static_cast<long long>(late[late.size() / 2] / 1000),
                static_cast<long long>(late[late.size() * 99 / 100] / 1000),
                static_cast<long long>(late.back() / 1000), over_1, over_2, over_5);
    return 0;
}
