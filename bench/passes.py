"""Pass cost: Google Benchmark's CPU time (the benchmark thread's) of a letter's pass, of a key
pressed alone, and of an idle pass, on the headless backend (its virtual clock makes the 100 ms
wait free: the pass's drawing and logic alone) and on the window backend under Xvfb (its waits
sleep, so its CPU time adds what the window costs: its updates, the event pumps, waking up)."""

import json
import os
import subprocess

from session import Row

REPETITIONS = 5
TARGET_MS = 0.5


def run(session, name, env, min_time_s):
    result = subprocess.run(
        [session.binary(name), "--benchmark_format=json", f"--benchmark_min_time={min_time_s}",
         f"--benchmark_repetitions={REPETITIONS}", "--benchmark_report_aggregates_only=true"],
        env=env, capture_output=True, text=True, check=True, timeout=600, cwd="/tmp")
    medians = {}
    for entry in json.loads(result.stdout)["benchmarks"]:
        if entry.get("aggregate_name") == "median":
            medians[entry["run_name"]] = entry["cpu_time"] / 1000  # µs to ms
    return medians


def measure(session):
    headless = run(session, "bench_pass_cost_headless", dict(os.environ), 1)
    window_env = dict(os.environ, DISPLAY=session.display.name, SDL_VIDEODRIVER="x11",
                      **session.audio_env())
    # A letter's pass lasts 100 ms, an idle one a frame: a few seconds give each some dozens.
    window = run(session, "bench_pass_cost_sdl", window_env, 3)
    letter, single = "BM_LetterPass/real_time", "BM_SingleLetter/real_time"
    idle = "BM_IdlePass/real_time"
    return [
        Row("a letter's pass without its wait, CPU, keys back to back (a held key)",
            f"{window[letter]:.3f} ms on the window backend; {headless[letter]:.3f} ms headless",
            f"≤ {TARGET_MS} ms", window[letter] <= TARGET_MS,
            f"median of {REPETITIONS}; headless is the drawing and logic alone"),
        Row("a key alone, CPU: its pass and the next poll, which shows the keyboard again",
            f"{window[single]:.3f} ms on the window backend; {headless[single]:.3f} ms headless",
            "report", None,
            "two passes and two updates of the window; a held key's pass makes one update"),
        Row("an idle pass, CPU",
            f"{window[idle] * 1000:.1f} µs on the window backend (it sleeps to the next frame); "
            f"{headless[idle] * 1000:.3f} µs headless", "report", None),
    ]
