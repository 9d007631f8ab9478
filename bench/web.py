"""The browser page (scripts/web builds it into build-web) beside a minimal canvas page, both
served by scripts/serve-page (and by a plain static server) and measured in headless Chromium by
web_page.mjs: load to the whole first screen (the page's less the program's 800 ms of waits) on
a first visit and a returning one, the program's start and the round trips before the screen,
key to putImageData, the main thread's idle CPU with the page's sound rested, the bytes of a
first visit and the size of the WebAssembly."""

import json
import os
import subprocess

from session import ROOT, Row

TARGET_LOAD_RATIO = 2.0
TARGET_IDLE_PERCENT = 0.1
TARGET_WASM_KB = 100
SERVERS = {"serve_page": "scripts/serve-page", "static": "python3 -m http.server"}
VISITS = {"first": "a first visit (fresh profile)", "returning": "a returning visit"}


def load_rows(page, minimal):
    """One row a server and a kind of visit: medians and spreads, and their ratio; the target
    holds on serve-page, the page's own server."""
    rows = []
    for server, server_name in SERVERS.items():
        for kind, kind_name in VISITS.items():
            ours, theirs = page["load"][server][kind], minimal["load"][server][kind]
            start = ours["start_ms"]
            ratio = ours["load_ms"]["median"] / theirs["load_ms"]["median"]
            rows.append(Row(
                f"browser: load to the whole first screen (less the program's 800 ms of waits), "
                f"{kind_name}, {server_name}, against a minimal canvas page",
                f"{spread(ours['load_ms'])} against {spread(theirs['load_ms'])}, {ratio:.2f}x; "
                f"the program starts at {spread(start)}",
                f"<= {TARGET_LOAD_RATIO}x" if server == "serve_page" else "report",
                ratio <= TARGET_LOAD_RATIO if server == "serve_page" else None))
    return rows


def spread(figure):
    return (f"{figure['median']:.0f} ms ({figure['min']:.0f}-{figure['max']:.0f}, median of "
            f"{figure['runs']})")


def network_row(page, minimal):
    parts = []
    for kind in VISITS:
        ours, theirs = page["network"][kind], minimal["network"][kind]
        parts.append(f"{kind}: {ours['round_trips']} round trips, {ours['requests']} requests "
                     f"({ours['from_worker']} from the service worker) against "
                     f"{theirs['round_trips']} and {theirs['requests']}")
    return Row("browser: requests before the whole first screen, serve-page", "; ".join(parts),
               "report", None)


def measure(session):
    subprocess.run([os.path.join(ROOT, "scripts", "web")], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["npm", "ci", "--no-audit", "--no-fund", "--silent"],
                   cwd=os.path.join(ROOT, "tests", "web"), check=True)
    output = subprocess.run(["node", os.path.join(ROOT, "bench", "web_page.mjs"),
                             os.path.join(ROOT, "build-web")],
                            check=True, capture_output=True, text=True).stdout
    f = json.loads(output.splitlines()[-1])
    page, minimal = f["page"], f["minimal"]
    key_ratio = page["key_to_pixels_median_ms"] / minimal["key_to_pixels_median_ms"]
    bytes_ = page["network"]["first"]["bytes"]
    return load_rows(page, minimal) + [
        network_row(page, minimal),
        Row("browser: key to putImageData, against the minimal page",
            f"median {page['key_to_pixels_median_ms']:.1f} ms, p99 "
            f"{page['key_to_pixels_p99_ms']:.1f} ms against {minimal['key_to_pixels_median_ms']:.1f}"
            f" ms, {key_ratio:.2f}x ({page['keys']} keys)", "report", None),
        Row("browser: the main thread idle, the sound rested (20 s), against the minimal page",
            f"{page['idle_percent']:.3f} % against {minimal['idle_percent']:.3f} %",
            f"<= {TARGET_IDLE_PERCENT} %", page["idle_percent"] <= TARGET_IDLE_PERCENT),
        Row("browser: a first visit's bytes, as served (gzipped) and unpacked",
            f"{bytes_['wire'] / 1024:.0f} KB served, {bytes_['unpacked'] / 1024:.0f} KB unpacked "
            f"(the page's files {page['files_bytes'] / 1024:.0f} KB)", "report", None),
        Row("browser: program and synthesizer WebAssembly, gzipped",
            f"{page['wasm_gzip_bytes'] / 1024:.1f} KB (and the formats, loaded at the first upload "
            f"or download, {page['formats_gzip_bytes'] / 1024:.1f} KB)", f"< {TARGET_WASM_KB} KB",
            page["wasm_gzip_bytes"] / 1024 < TARGET_WASM_KB),
    ]
