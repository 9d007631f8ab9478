// Headless Chromium driven by puppeteer-core, and what the tests read from the page.
import {mkdtempSync, rmSync} from 'node:fs';
import {execFileSync} from 'node:child_process';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {inflateSync} from 'node:zlib';
import puppeteer from 'puppeteer-core';

export const WIDTH = 640;
export const HEIGHT = 480;
export const PALETTE = [
  [0x00, 0x00, 0x00], [0x00, 0x00, 0xAA], [0x00, 0xAA, 0x00], [0x00, 0xAA, 0xAA],
  [0xAA, 0x00, 0x00], [0xAA, 0x00, 0xAA], [0xAA, 0x55, 0x00], [0xAA, 0xAA, 0xAA],
  [0x55, 0x55, 0x55], [0x55, 0x55, 0xFF], [0x55, 0xFF, 0x55], [0x55, 0xFF, 0xFF],
  [0xFF, 0x55, 0x55], [0xFF, 0x55, 0xFF], [0xFF, 0xFF, 0x55], [0xFF, 0xFF, 0xFF]];
export const LIGHT_GREEN = 10;

function chromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'])
    .toString().trim();
}

// A browser with a profile of its own, removed when it closes; `options` are puppeteer's and
// their `args` go to Chromium beside the usual ones.
export async function launch(options = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'vrandolk-web-'));
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--mute-audio',
                '--autoplay-policy=no-user-gesture-required', ...(options.args ?? [])];
  // Chromium will not start its sandbox as root (CI runs as root); users' browsers keep theirs.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: chromium(), headless: true,
                                          ...options, userDataDir: profile, args});
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, {recursive: true, force: true});
  };
  return browser;
}

// The program's picture, as it drew it, in colour numbers (255 where a pixel is no palette
// colour); the page shows it scaled.
export async function screen(page) {
  const rgba = await page.evaluate(() => {
    const {picture} = document.getElementById('screen');
    return Array.from(picture.getContext('2d').getImageData(0, 0, picture.width,
                                                            picture.height).data);
  });
  const indexed = new Uint8Array(WIDTH * HEIGHT);
  for (let i = 0; i < indexed.length; ++i) {
    const [r, g, b] = rgba.slice(i * 4, i * 4 + 3);
    const colour = PALETTE.findIndex(([pr, pg, pb]) => pr === r && pg === g && pb === b);
    indexed[i] = colour < 0 ? 255 : colour;
  }
  return indexed;
}

export async function pixel(page, x, y) {
  return page.evaluate((x, y) => {
    const {picture} = document.getElementById('screen');
    const data = picture.getContext('2d').getImageData(x, y, 1, 1).data;
    return Array.from(data.slice(0, 3));
  }, x, y);
}

// An 8-bit indexed, unfiltered PNG as the scenario tests write their golden images.
export function readGolden(bytes) {
  let at = 8;
  let packed = Buffer.alloc(0);
  let width = 0;
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const kind = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') width = body.readUInt32BE(0);
    if (kind === 'IDAT') packed = Buffer.concat([packed, body]);
    at += 12 + length;
  }
  const raw = inflateSync(packed);
  const rows = raw.length / (width + 1);
  const indexed = new Uint8Array(width * rows);
  for (let y = 0; y < rows; ++y) indexed.set(raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1)), y * width);
  return indexed;
}

export function differences(a, b) {
  let count = 0;
  for (let i = 0; i < a.length; ++i) count += a[i] !== b[i] ? 1 : 0;
  return count;
}

export async function waitFor(condition, what, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A file of the program's folder in the page's storage, or null.
export async function storedFile(page, name) {
  return page.evaluate(async (name) => {
    const path = `/vrandolk/${name}`;
    const fs = Module.FS;  // the page's module, a global of its script
    if (!fs.analyzePath(path).exists) return null;
    return Array.from(fs.readFile(path));
  }, name);
}
