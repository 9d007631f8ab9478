// What the page's tests do as a user would: open the page and wait for the start screen, type,
// read the message line, put songs in, upload, download and share them, open links.
import {readFile, readdir, writeFile} from 'node:fs/promises';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {deflateRawSync} from 'node:zlib';

import {LIGHT_GREEN, PALETTE, pixel, sleep, storedFile, waitFor} from './browser.mjs';
import {serve} from './server.mjs';

const HERE = dirname(fileURLToPath(import.meta.url));
export const ROOT = resolve(HERE, '..', '..');
export const PAGE_DIR = process.env.VRANDOLK_PAGE_DIR || join(ROOT, 'build-web');
export const GOLDEN_DIR = join(ROOT, 'tests', 'golden');
export const STOP_INDICATOR = [412, 70];  // a pixel of its glyph, LightGreen when idle

// The built page (and the golden images) on a server of its own.
export const startSite = () => serve(PAGE_DIR, GOLDEN_DIR);

export const same = (rgb, colour) => rgb.every((value, i) => value === PALETTE[colour][i]);

export async function startScreen(page, what = 'the start screen') {
  await waitFor(async () => same(await pixel(page, ...STOP_INDICATOR), LIGHT_GREEN), what);
}

// A new tab at `url`, once the program shows its start screen, the keys on the screen.
export async function open(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({width: 1000, height: 700});
  await page.goto(url);
  await startScreen(page);
  await page.focus('#screen');
  return page;
}

// One key a pass: a letter's pass takes its 100 ms wait.
export async function type(page, keys, pauseMs = 160) {
  for (const key of keys) {
    await page.keyboard.press(key);
    await sleep(pauseMs);
  }
}

export async function alt(page, key) {
  await page.keyboard.down('Alt');
  await page.keyboard.press(key);
  await page.keyboard.up('Alt');
  await sleep(100);
}

export const message = (page) => page.$eval('#message-text', (element) => element.textContent);
export const isError = (page) => page.$eval('#message', (element) => element.className === 'error');
export const lines = (text) => text.split('\n');

export function songFile(info, delayMs, tones) {
  const lines = [...info.map((text) => (text.trim() ? text : '-')), String(delayMs),
                 ...tones.map(String)];
  return Buffer.from(lines.map((line) => `${line}\r\n`).join(''), 'latin1');
}

// The file name field, typed on the screen (the bar's buttons take the focus when clicked).
export async function nameSong(page, name) {
  await page.focus('#screen');
  await page.keyboard.press('F1');
  await type(page, [...name, 'Enter'], 60);
}

// A file put into the program's folder as the program would see it, not yet in the browser.
export async function putSong(page, name, bytes) {
  await page.evaluate((name, bytes) => Module.FS.writeFile(`/vrandolk/${name}`, new Uint8Array(bytes)),
                      name, Array.from(bytes));
}

// An upload through the bar's file input of `bytes` named `name`: the message it brings.
export async function upload(page, folder, name, bytes) {
  const path = join(folder, name);
  await writeFile(path, bytes);
  await page.evaluate(() => say(''));
  await (await page.$('#upload')).uploadFile(path);
  return waitFor(() => message(page), `the message on ${name}`);
}

// The working file's bytes, none while there is no working file.
export const working = async (page) => Buffer.from(await storedFile(page, 'vrandolk.tmp') ?? []);

// What the browser keeps of the program's folder: each file's name and bytes.
export async function kept(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const opening = indexedDB.open('/vrandolk');
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const store = opening.result.transaction('FILE_DATA').objectStore('FILE_DATA');
      const keys = store.getAllKeys();
      const values = store.getAll();
      values.onsuccess = () => {
        const files = {};
        keys.result.forEach((key, i) => {
          if (values.result[i].contents) {
            files[key.replace('/vrandolk/', '')] = Array.from(values.result[i].contents);
          }
        });
        opening.result.close();
        resolve(files);
      };
    };
  }));
}

// A link to the page at `url` with `fields` after its #; a song's bytes `packed` as Share packs
// them.
export const link = (url, fields) => `${url}#${new URLSearchParams(fields)}`;
export const packed = (bytes) => deflateRawSync(bytes).toString('base64url');

// The link Share gives: the message that it is on the clipboard, or the link shown on the page.
export async function shareLink(page) {
  await page.click('#share');
  return waitFor(async () => {
    const text = await message(page);
    return text.includes('clipboard') || text.includes('&song=') ? text : null;
  }, 'the link');
}

// The page's downloads go to `folder`; take(name) waits for one and reads it.
export async function downloads(page, folder) {
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: folder});
  return async (name) => {
    await waitFor(async () => (await readdir(folder)).includes(name), `the download of ${name}`);
    return readFile(join(folder, name));
  };
}

export async function downloadAs(page, format) {
  await page.select('#download-format', format);
  await page.click('#download');
}
