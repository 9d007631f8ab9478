"""The browser page (scripts/web builds it into build-web) beside a minimal canvas page, both
served by scripts/serve-page and measured in headless Chromium by web_page.mjs: load to the
whole first screen (the page's less the program's 800 ms of waits), key to putImageData, the
main thread's idle CPU with the page's sound rested, the bytes of a first visit and the size of
the WebAssembly."""

import json
import os
import subprocess

from session import ROOT, Row

TARGET_LOAD_RATIO = 2.0
TARGET_IDLE_PERCENT = 0.1
TARGET_WASM_KB = 100


def measure(session):
    subprocess.run([os.path.join(ROOT, "scripts", "web")], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["npm", "ci", "--no-audit", "--no-fund", "--silent"],
                   cwd=os.path.join(ROOT, "tests", "web"), check=True)
    output = subprocess.run(["node", os.path.join(ROOT, "bench", "web_page.mjs"),
                             os.path.join(ROOT, "build-web")],
                            check=True, capture_output=True, text=True).stdout
    f = json.loads(output.splitlines()[-1])
    page, minimal = f["page"], f["minimal"]
    load_ratio = page["load_ms"] / minimal["load_ms"]
    key_ratio = page["key_to_pixels_median_ms"] / minimal["key_to_pixels_median_ms"]
    visit = page["first_visit"]
    return [
        Row("browser: load to the whole first screen (less the program's 800 ms of waits), "
            "against a minimal canvas page",
            f"{page['load_ms']:.0f} ms against {minimal['load_ms']:.0f} ms, {load_ratio:.2f}x "
            f"(medians of {page['loads']})", f"<= {TARGET_LOAD_RATIO}x",
            load_ratio <= TARGET_LOAD_RATIO),
        Row("browser: key to putImageData, against the minimal page",
            f"median {page['key_to_pixels_median_ms']:.1f} ms, p99 "
            f"{page['key_to_pixels_p99_ms']:.1f} ms against {minimal['key_to_pixels_median_ms']:.1f}"
            f" ms, {key_ratio:.2f}x ({page['keys']} keys)", "report", None),
        Row("browser: the main thread idle, the sound rested (20 s), against the minimal page",
            f"{page['idle_percent']:.3f} % against {minimal['idle_percent']:.3f} %",
            f"<= {TARGET_IDLE_PERCENT} %", page["idle_percent"] <= TARGET_IDLE_PERCENT),
        Row("browser: a first visit's bytes, as served (gzipped) and unpacked",
            f"{visit['wire'] / 1024:.0f} KB served, {visit['unpacked'] / 1024:.0f} KB unpacked "
            f"(the page's files {page['files_bytes'] / 1024:.0f} KB)", "report", None),
        Row("browser: program and synthesizer WebAssembly, gzipped",
            f"{page['wasm_gzip_bytes'] / 1024:.1f} KB (and the formats, loaded at the first upload "
            f"or download, {page['formats_gzip_bytes'] / 1024:.1f} KB)", f"< {TARGET_WASM_KB} KB",
            page["wasm_gzip_bytes"] / 1024 < TARGET_WASM_KB),
    ]
