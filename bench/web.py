"""The browser page (scripts/web builds it into build-web): page load to the whole start screen
less the program's 800 ms of waits, key to pixels on the canvas, the WebAssembly's size and the
page's idle CPU, measured in headless Chromium by web_page.mjs."""

import json
import os
import subprocess

from session import ROOT, Row

TARGET_WASM_KB = 100


def measure(session):
    subprocess.run([os.path.join(ROOT, "scripts", "web")], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["npm", "ci", "--no-audit", "--no-fund", "--silent"],
                   cwd=os.path.join(ROOT, "tests", "web"), check=True)
    output = subprocess.run(["node", os.path.join(ROOT, "bench", "web_page.mjs"),
                             os.path.join(ROOT, "build-web")],
                            check=True, capture_output=True, text=True).stdout
    f = json.loads(output.splitlines()[-1])
    wasm_kb = f["wasm_gzip_bytes"] / 1024
    return [
        Row("browser: page load to the whole start screen, less 800 ms of waits",
            f"{f['load_ms']:.0f} ms (median of {f['loads']})", "report", None),
        Row("browser: key to pixels on the canvas (the frame's putImageData)",
            f"median {f['key_to_pixels_median_ms']:.1f} ms, p99 {f['key_to_pixels_p99_ms']:.1f} ms "
            f"({f['keys']} keys)", "report", None),
        Row("browser: program and synthesizer WebAssembly, gzipped",
            f"{wasm_kb:.1f} KB (and {f['js_gzip_bytes'] / 1024:.1f} KB of JavaScript)",
            f"< {TARGET_WASM_KB} KB", wasm_kb < TARGET_WASM_KB),
        Row("browser: the page's idle CPU (its main thread, 10 s)", f"{f['idle_percent']:.2f} %",
            "report", None),
    ]
