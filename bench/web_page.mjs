// The browser page's figures beside a minimal canvas page, both served by scripts/serve-page (and
// by a plain static server, python3 -m http.server) and driven in headless Chromium (the page's
// tests' own driver): load to the first whole screen (the page's less the program's 800 ms of
// waits) on a first visit (a fresh profile) and a returning one (the same profile, its cache and
// service worker there), the program's start and the page's round trips on the way; key to
// putImageData; the main thread's idle CPU (the page's once its sound has rested); the bytes a
// first visit fetches and the WebAssembly's size. Prints one JSON object.
//   node bench/web_page.mjs PAGE_DIR
import {spawn} from 'node:child_process';
import {mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {gzipSync} from 'node:zlib';

const ROOT = resolve(import.meta.dirname ?? new URL('.', import.meta.url).pathname, '..');
const {launch, sleep, waitFor} = await import(join(ROOT, 'tests/web/browser.mjs'));
const {servePage} = await import(join(ROOT, 'tests/web/server.mjs'));

const PAGE_DIR = resolve(process.argv[2] || join(ROOT, 'build-web'));
const PROGRAM_WAITS_MS = 800;
const LOADS = 7;  // of each kind of visit, on each server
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
// lit), when each key arrived, and when the program wrote its first line (its start).
function instrument() {
  window.benchFrames = [];
  window.benchKeys = [];
  window.benchStart = null;
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    put.apply(this, args);
    const stop = this.getImageData(412, 70, 1, 1).data;
    window.benchFrames.push({at: performance.now(), stopLit: stop[1] === 0xFF && stop[0] === 0x55});
  };
  const log = console.log;
  console.log = (...args) => {
    window.benchStart ??= performance.now();
    log.apply(console, args);
  };
  document.addEventListener('keydown', (event) => window.benchKeys.push(event.timeStamp), true);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const spread = (values) => ({median: median(values), min: Math.min(...values),
                              max: Math.max(...values), runs: values.length});
const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(p * sorted.length) - 1)];
};

// The page's requests until its whole screen, as Chromium's network sees them: how many, how
// many its service worker answered, and its round trips, the longest chain of requests each
// asked for by the file before it (the document the first; what the document's own preloads
// asked for counts as the document's); the bytes of all it fetched, over the wire and unpacked.
function watchRequests(session) {
  const requests = [];
  const bytes = {wire: 0, unpacked: 0};
  session.on('Network.requestWillBeSent', ({requestId, request, initiator, timestamp}) => {
    const by = initiator.stack?.callFrames?.[0]?.url || initiator.url || null;
    requests.push({id: requestId, url: request.url, by, at: timestamp, worker: false});
  });
  session.on('Network.responseReceived', ({requestId, response}) => {
    const known = requests.find(({id}) => id === requestId);
    if (known) known.worker = response.fromServiceWorker;
  });
  session.on('Network.dataReceived', ({dataLength}) => { bytes.unpacked += dataLength; });
  session.on('Network.loadingFinished', ({encodedDataLength}) => {
    bytes.wire += encodedDataLength;
  });
  // Those asked for before `screenMs` on the page's clock, which starts with the document's.
  return (screenMs) => {
    const before = requests.filter(({at}) => at <= requests[0].at + screenMs / 1000);
    const [document] = before;
    const depth = (request, chain = 1) => {
      if (request === document || chain > before.length) return chain;
      const asker = before.find(({url}) => url === request.by) ?? document;
      return depth(asker, chain + 1);
    };
    return {requests: before.length, from_worker: before.filter(({worker}) => worker).length,
            round_trips: Math.max(...before.map((request) => depth(request))),
            files: before.map(({url}) => new URL(url).pathname.slice(1) || './'), bytes};
  };
}

// One visit in a new tab of `browser`, left open: when the whole screen came (less the
// program's waits) and the program started, on the page's clock; with `network`, its requests.
async function visit(browser, url, {waitsMs, network = false}) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(instrument);
  let counted = null;
  if (network) {
    const session = await page.createCDPSession();
    await session.send('Network.enable');
    counted = watchRequests(session);
  }
  await page.goto(url);
  const frame = await waitFor(() => page.evaluate(() => window.benchFrames.find((f) => f.stopLit)),
                              'the whole screen');
  const figures = {load_ms: frame.at - waitsMs,
                   start_ms: await page.evaluate(() => window.benchStart)};
  if (counted) {
    await sleep(500);  // what the screen set going: the sound's module
    figures.network = counted(frame.at);
  }
  return {page, figures};
}

// Visits of fresh profiles, a browser each; then those of a returning visitor, each in a new
// tab of a browser that visited once and kept what the page left (`settle`: its worker).
async function loads(url, {waitsMs, settle}) {
  const first = [];
  for (let run = 0; run < LOADS; ++run) {
    const browser = await launch();
    try {
      first.push((await visit(browser, url, {waitsMs})).figures);
    } finally {
      await browser.close();
    }
  }
  const returning = [];
  const browser = await launch();
  try {
    const {page} = await visit(browser, url, {waitsMs});
    await settle(page);
    await page.close();
    for (let run = 0; run < LOADS; ++run) {
      const {page: again, figures} = await visit(browser, url, {waitsMs});
      returning.push(figures);
      await again.close();
    }
  } finally {
    await browser.close();
  }
  const summed = (visits) => ({load_ms: spread(visits.map(({load_ms}) => load_ms)),
                               start_ms: spread(visits.map(({start_ms}) => start_ms ?? 0))});
  return {first: summed(first), returning: summed(returning)};
}

// A first and a returning visit whose requests are counted (the counting slows them: their
// times are not the loads').
async function requests(url, {waitsMs, settle}) {
  const browser = await launch();
  try {
    const {page, figures: first} = await visit(browser, url, {waitsMs, network: true});
    await settle(page);
    await page.close();
    const {page: again, figures: returning} = await visit(browser, url, {waitsMs, network: true});
    await again.close();
    return {first: first.network, returning: returning.network};
  } finally {
    await browser.close();
  }
}

// Key to pixels, a letter pressed while the page idles to the first frame after it; then the
// main thread's busy time over seconds without a key, once the page has settled (`rest`).
async function interaction(url, {waitsMs, rest}) {
  const figures = {};
  const browser = await launch();
  try {
    const {page} = await visit(browser, url, {waitsMs});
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

    await rest(page);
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

// A plain static server (python3 -m http.server) on a free port of 127.0.0.1.
async function serveStatic(dir) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
                                   '--directory', dir], {stdio: ['ignore', 'pipe', 'ignore']});
  const first = await new Promise((resolve, reject) => {
    server.stdout.once('data', (data) => resolve(data.toString()));
    server.once('exit', (code) => reject(new Error(`http.server ended (${code})`)));
  });
  const port = / port (\d+)/.exec(first)[1];
  return {url: `http://127.0.0.1:${port}/`, close: () => server.kill()};
}

const minimalDir = mkdtempSync(join(tmpdir(), 'vrandolk-minimal-'));
for (const [name, text] of Object.entries(MINIMAL)) writeFileSync(join(minimalDir, name), text);
const SERVERS = {serve_page: servePage, static: serveStatic};
const sites = [];
const result = {page: {load: {}}, minimal: {load: {}}};
try {
  // A returning visitor comes back to the page's worker in charge; its sound rests a few seconds
  // after its last tone.
  const page = {waitsMs: PROGRAM_WAITS_MS,
                settle: (tab) => tab.evaluate(() => navigator.serviceWorker.ready.then(() => {})),
                rest: (tab) => waitFor(
                  () => tab.evaluate(() => speaker.context?.state !== 'running'),
                  'the sound resting', 20000)};
  const minimal = {waitsMs: 0, settle: async () => {}, rest: async () => {}};
  for (const [name, serve] of Object.entries(SERVERS)) {
    const site = {page: await serve(PAGE_DIR), minimal: await serve(minimalDir)};
    sites.push(site);
    result.page.load[name] = await loads(site.page.url, page);
    result.minimal.load[name] = await loads(site.minimal.url, minimal);
  }
  const [served] = sites;
  result.page.network = await requests(served.page.url, page);
  result.minimal.network = await requests(served.minimal.url, minimal);
  Object.assign(result.page, await interaction(served.page.url, page));
  Object.assign(result.minimal, await interaction(served.minimal.url, minimal));
} finally {
  for (const site of sites) Object.values(site).forEach((server) => server.close());
  rmSync(minimalDir, {recursive: true, force: true});
}
result.page.files_bytes = readdirSync(PAGE_DIR).reduce(
  (sum, name) => sum + readFileSync(join(PAGE_DIR, name)).length, 0);
const gz = (name) => gzipSync(readFileSync(join(PAGE_DIR, name)), {level: 9}).length;
result.page.wasm_gzip_bytes = gz('vrandolk.wasm') + gz('synth.wasm');
result.page.formats_gzip_bytes = gz('formats.wasm') + gz('formats.js');
console.log(JSON.stringify(result));
