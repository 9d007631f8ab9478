// The way to the first screen: the banner's waits run from the moment the page arrived, while
// the program still loads, and are kept whole; before the screen the page fetches only what it
// needs, all named by index.html, its modules as one.
import assert from 'node:assert/strict';
import {readFile} from 'node:fs/promises';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {launch, waitFor} from './browser.mjs';
import {PAGE_DIR, startSite} from './session.mjs';

const BANNER_FIRST_WAIT_MS = 300;
const BANNER_MS = 800;
// Longer than the banner: a program that loads this late finds its waits over.
const HELD_MS = 1500;

let site;
before(async () => { site = await startSite(); });
after(() => site.server.close());

// Notes, on the page's clock, each console line, the first whole screen (the stop indicator
// lit) and the service worker's registration.
function instrument() {
  window.seen = {lines: [], screenAt: null, registeredAt: null};
  const log = console.log;
  console.log = (...args) => {
    window.seen.lines.push({text: String(args[0]), at: performance.now()});
    log.apply(console, args);
  };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    put.apply(this, args);
    const [r, g] = this.getImageData(412, 70, 1, 1).data;
    if (r === 0x55 && g === 0xFF) window.seen.screenAt ??= performance.now();
  };
  const register = ServiceWorkerContainer.prototype.register;
  ServiceWorkerContainer.prototype.register = function (...args) {
    window.seen.registeredAt ??= performance.now();
    return register.apply(this, args);
  };
}

// A fresh browser's first visit, the program's WebAssembly held back `heldMs`: what the page
// saw, when its document arrived, and the files it fetched with when each was asked for.
async function firstVisit(heldMs = 0) {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(instrument);
    if (heldMs) {
      await page.setRequestInterception(true);
      page.on('request', (request) => {
        const held = request.url().endsWith('/vrandolk.wasm') ? heldMs : 0;
        setTimeout(() => request.continue(), held);
      });
    }
    await page.goto(site.url);
    await waitFor(() => page.evaluate(() => window.seen.screenAt !== null &&
                                            window.seen.registeredAt !== null),
                  'the start screen', 15000 + heldMs);
    return await page.evaluate(() => ({
      ...window.seen,
      arrivedAt: performance.getEntriesByType('navigation')[0].responseEnd,
      fetched: performance.getEntriesByType('resource').map((entry) => ({
        name: new URL(entry.name).pathname.slice(1), at: entry.startTime})),
    }));
  } finally {
    await browser.close();
  }
}

function bannerTimes(seen) {
  const lines = seen.lines.filter(({text}) => text.trim());
  assert.ok(lines.length >= 2, `the banner's two lines: ${JSON.stringify(lines)}`);
  return {first: lines[0].at, second: lines[1].at};
}

test('the banner\'s waits are whole, counted from the moment the page arrived', async () => {
  const seen = await firstVisit();
  const banner = bannerTimes(seen);
  assert.ok(banner.second >= seen.arrivedAt + BANNER_FIRST_WAIT_MS,
            `the second line at ${banner.second}, the page at ${seen.arrivedAt}`);
  assert.ok(seen.screenAt >= seen.arrivedAt + BANNER_MS,
            `the screen at ${seen.screenAt}, the page at ${seen.arrivedAt}`);
});

test('a program that loads after the banner would have ended shows its screen at once',
     async () => {
  const seen = await firstVisit(HELD_MS);
  const banner = bannerTimes(seen);
  assert.ok(banner.first >= seen.arrivedAt + HELD_MS, 'the program ran before its WebAssembly');
  assert.ok(seen.screenAt - banner.first < BANNER_MS,
            `the screen ${seen.screenAt - banner.first} ms after the program's start`);
});

test('before its first screen the page fetches only files index.html names, one module of its ' +
     'own; the sound and the offline copy after it', async () => {
  const html = await readFile(join(PAGE_DIR, 'index.html'), 'utf8');
  const named = new Set([...html.matchAll(/ (?:href|src)="([^"]+)"/g)].map((match) => match[1]));
  const seen = await firstVisit();
  const before = seen.fetched.filter(({at}) => at < seen.screenAt).map(({name}) => name);
  for (const name of before) assert.ok(named.has(name), `${name} is asked for by another file`);
  assert.deepEqual(before.filter((name) => name.endsWith('.js')).sort(),
                   ['main.js', 'vrandolk.js']);
  const synth = seen.fetched.find(({name}) => name === 'synth.wasm');
  assert.ok(!synth || synth.at >= seen.screenAt, `synth.wasm at ${synth?.at}`);
  assert.ok(seen.registeredAt >= seen.screenAt,
            `the worker at ${seen.registeredAt}, the screen at ${seen.screenAt}`);
});
