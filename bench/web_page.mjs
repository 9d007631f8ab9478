// The browser page's figures, in headless Chromium (the page's tests' own driver): page load to
// the first whole start screen less the program's 800 ms of waits, key to pixels on the canvas,
// the size of the WebAssembly the page loads, and the page's idle CPU. Prints one JSON object.
//   node bench/web_page.mjs PAGE_DIR
import {readFileSync} from 'node:fs';
import {join, resolve} from 'node:path';
import {gzipSync} from 'node:zlib';

const ROOT = resolve(import.meta.dirname ?? new URL('.', import.meta.url).pathname, '..');
const {launch, sleep, waitFor} = await import(join(ROOT, 'tests/web/browser.mjs'));
const {serve} = await import(join(ROOT, 'tests/web/server.mjs'));

const PAGE_DIR = resolve(process.argv[2] || join(ROOT, 'build-web'));
const PROGRAM_WAITS_MS = 800;
const LOADS = 5;
const KEYS = 40;
const IDLE_S = 10;

// Notes when each putImageData lands and whether the start screen is whole then (the stop
// indicator lit), and when each key arrived.
function instrument() {
  window.benchFrames = [];
  window.benchKeys = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    put.apply(this, args);
    const stop = this.getImageData(412, 70, 1, 1).data;
    window.benchFrames.push({at: performance.now(), stopLit: stop[1] === 0xFF && stop[0] === 0x55});
  };
  document.addEventListener('keydown', (event) => window.benchKeys.push(event.timeStamp), true);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(p * sorted.length) - 1)];
};

const site = await serve(PAGE_DIR, join(ROOT, 'tests/golden'));
const result = {};
const browser = await launch();
try {
  const loads = [];
  for (let run = 0; run < LOADS; ++run) {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(instrument);
    await page.goto(`${site.url}?run=${run}`);
    const frame = await waitFor(() => page.evaluate(() => window.benchFrames.find((f) => f.stopLit)),
                                'the start screen');
    loads.push(frame.at - PROGRAM_WAITS_MS);
    await page.close();
  }
  result.load_ms = median(loads);
  result.loads = loads.length;

  // Key to pixels: a letter pressed while the program idles, to the first frame after it.
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(instrument);
  await page.goto(site.url);
  await waitFor(() => page.evaluate(() => window.benchFrames.some((f) => f.stopLit)), 'the start');
  await page.focus('#screen');
  await page.keyboard.press('5');
  await sleep(400);
  const latencies = [];
  for (let key = 0; key < KEYS; ++key) {
    await page.evaluate(() => { window.benchFrames.length = 0; window.benchKeys.length = 0; });
    await page.keyboard.press('g');
    await sleep(250 + Math.random() * 150);
    const [frames, keys] = await page.evaluate(() => [window.benchFrames, window.benchKeys]);
    const after = frames.find((f) => f.at >= keys[0]);
    if (after) latencies.push(after.at - keys[0]);
  }
  result.key_to_pixels_median_ms = median(latencies);
  result.key_to_pixels_p99_ms = percentile(latencies, 0.99);
  result.keys = latencies.length;

  // The page idling: its main thread's busy time over the seconds it waits for a key.
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const busy = async () => {
    const {metrics} = await session.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'TaskDuration').value;
  };
  await sleep(1000);
  const before = await busy();
  await sleep(IDLE_S * 1000);
  result.idle_percent = (await busy() - before) / IDLE_S * 100;
} finally {
  await browser.close();
  site.server.close();
}

const gz = (name) => gzipSync(readFileSync(join(PAGE_DIR, name)), {level: 9}).length;
result.wasm_gzip_bytes = gz('vrandolk.wasm') + gz('synth.wasm');
result.js_gzip_bytes = gz('vrandolk.js') + gz('page.js') + gz('worklet.js');
console.log(JSON.stringify(result));
