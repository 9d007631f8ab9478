"""The editor: a key at 556 steps (the run of a hundred keys less the same run without them,
headless, so that each key is its drawing, its logic and the working file it replaces), beside
the main screen's letter pass on the same backend; an undo of 10,000 edits; and the memory that
history keeps."""

import json
import os
import subprocess

from session import Row

REPETITIONS = 5
KEYS = 100


def medians(session, name):
    result = subprocess.run(
        [session.binary(name), "--benchmark_format=json", "--benchmark_min_time=1",
         f"--benchmark_repetitions={REPETITIONS}", "--benchmark_report_aggregates_only=true"],
        env=dict(os.environ), capture_output=True, text=True, check=True, timeout=600,
        cwd="/tmp")
    found = {}
    for entry in json.loads(result.stdout)["benchmarks"]:
        if entry.get("aggregate_name") == "median":
            found[entry["run_name"]] = entry
    return found


def measure(session):
    editor = medians(session, "bench_editor_cost")
    letter = medians(session, "bench_pass_cost_headless")["BM_LetterPass/real_time"]
    with_keys = editor[f"BM_EditorKeysAt556Steps/{KEYS}"]["real_time"]
    without = editor["BM_EditorKeysAt556Steps/0"]["real_time"]
    key_ms = (with_keys - without) / KEYS
    letter_ms = letter["cpu_time"] / 1000
    undo = editor["BM_UndoOfTenThousandEdits"]
    return [
        Row("an editor key at 556 steps, to its pixels and the working file replaced, headless",
            f"{key_ms:.3f} ms; the main screen's letter pass {letter_ms:.3f} ms headless",
            "report", None, f"median of {REPETITIONS} runs of {KEYS} keys, less a run without"),
        Row("an undo of 10,000 edits, and the memory of that history",
            f"{undo['real_time']:.2f} ms; {undo['history_bytes'] / 1e6:.2f} MB kept",
            "report", None),
    ]
