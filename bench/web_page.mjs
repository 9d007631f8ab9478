// The browser page's figures beside a minimal canvas page, both served by scripts/serve-page and
// driven in headless Chromium (the page's tests' own driver): load to the first whole screen
// (the page's less the program's 800 ms of waits), key to putImageData, the main thread's idle
// CPU (the page's once its sound has rested), the bytes a first visit fetches and the
// WebAssembly's size. Prints one JSON object.
//   node bench/web_page.mjs PAGE_DIR
import {mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {gzipSync} from 'node:zlib';

const ROOT = resolve(import.meta.dirname ?? new URL('.', import.meta.url).pathname, '..');
const {launch, sleep, waitFor} = await import(join(ROOT, 'tests/web/browser.mjs'));
const {servePage} = await import(join(ROOT, 'tests/web/server.mjs'));

const PAGE_DIR = resolve(process.argv[2] || join(ROOT, 'build-web'));
const PROGRAM_WAITS_MS = 800;
const LOADS = 15;
const KEYS = 40;
const IDLE_S = 20;

// The least a page can do: a 640x480 canvas, a whole frame put on it at load and after each key.
const MINIMAL = {
  'index.html': `<!doctype html>
<html lang="en"><head><meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'self'">
<title>minimal</title></head>
<body><canvas id="screen" width="640" height="480" tabindex="0"></canvas>
<script type="module" src="minimal.js"></script></body></html>
`,
  'minimal.js': `const canvas = document.getElementById('screen');
const context = canvas.getContext('2d', {alpha: false});
const frame = new ImageData(640, 480);
let shade = 0;
function put() {
  frame.data.fill(shade);
  for (let i = 3; i < frame.data.length; i += 4) frame.data[i] = 255;
  frame.data.set([0x55, 0xFF, 0x55, 0xFF], (70 * 640 + 412) * 4);  // the stop indicator's pixel
  context.putImageData(frame, 0, 0);
  shade ^= 0x20;
}
canvas.addEventListener('keydown', put);
canvas.focus();
put();
`,
};

// Notes when each putImageData lands and whether the screen is whole then (the stop indicator
// lit), and when each key arrived.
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

// The bytes a fresh browser fetches for the page, as they came over the wire and unpacked.
async function firstVisit(url, settled) {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    const session = await page.createCDPSession();
    await session.send('Network.enable');
    let wire = 0;
    let unpacked = 0;
    session.on('Network.dataReceived', ({dataLength}) => { unpacked += dataLength; });
    session.on('Network.loadingFinished', ({encodedDataLength}) => { wire += encodedDataLength; });
    await page.goto(url);
    await settled(page);
    await sleep(500);
    return {wire, unpacked};
  } finally {
    await browser.close();
  }
}

async function measure(url, {waitsMs, settle}) {
  const figures = {};
  const browser = await launch();
  try {
    const loads = [];
    for (let run = 0; run < LOADS; ++run) {
      const page = await browser.newPage();
      await page.evaluateOnNewDocument(instrument);
      await page.goto(`${url}?run=${run}`);
      const frame = await waitFor(() => page.evaluate(() => window.benchFrames.find((f) => f.stopLit)),
                                  'the whole screen');
      loads.push(frame.at - waitsMs);
      await page.close();
    }
    figures.load_ms = median(loads);
    figures.loads = loads.length;

    // Key to pixels: a letter pressed while the page idles, to the first frame after it.
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(instrument);
    await page.goto(url);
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
    figures.key_to_pixels_median_ms = median(latencies);
    figures.key_to_pixels_p99_ms = percentile(latencies, 0.99);
    figures.keys = latencies.length;

    // Idle: the main thread's busy time over seconds without a key, once the page has settled.
    await settle(page);
    const session = await page.createCDPSession();
    await session.send('Performance.enable');
    const busy = async () => {
      const {metrics} = await session.send('Performance.getMetrics');
      return metrics.find((m) => m.name === 'TaskDuration').value;
    };
    await sleep(3000);  // what the keys left behind (a write-back, a collection) done
    const before = await busy();
    await sleep(IDLE_S * 1000);
    figures.idle_percent = (await busy() - before) / IDLE_S * 100;
  } finally {
    await browser.close();
  }
  return figures;
}

const minimalDir = mkdtempSync(join(tmpdir(), 'vrandolk-minimal-'));
for (const [name, text] of Object.entries(MINIMAL)) writeFileSync(join(minimalDir, name), text);
const sites = {page: await servePage(PAGE_DIR), minimal: await servePage(minimalDir)};
const result = {};
try {
  // The page's sound rests a few seconds after its last tone.
  const rested = (page) => waitFor(() => page.evaluate(() => speaker.context?.state !== 'running'),
                                   'the sound resting', 20000);
  const started = (page) => waitFor(() => page.evaluate(() => window.Module?.calledRun),
                                    'the program');
  result.page = await measure(sites.page.url, {waitsMs: PROGRAM_WAITS_MS, settle: rested});
  result.page.first_visit = await firstVisit(sites.page.url, started);
  result.minimal = await measure(sites.minimal.url, {waitsMs: 0, settle: async () => {}});
} finally {
  for (const site of Object.values(sites)) site.close();
  rmSync(minimalDir, {recursive: true, force: true});
}
result.page.files_bytes = readdirSync(PAGE_DIR).reduce(
  (sum, name) => sum + readFileSync(join(PAGE_DIR, name)).length, 0);
const gz = (name) => gzipSync(readFileSync(join(PAGE_DIR, name)), {level: 9}).length;
result.page.wasm_gzip_bytes = gz('vrandolk.wasm') + gz('synth.wasm');
result.page.formats_gzip_bytes = gz('formats.wasm') + gz('formats.js');
console.log(JSON.stringify(result));
