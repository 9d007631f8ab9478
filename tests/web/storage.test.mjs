// The songs in the browser's storage with several tabs of one browser open at once, a storage
// that is full, and a save that a killed browser never finished: no song is ever lost.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {launch, sleep, waitFor} from './browser.mjs';
import {link, message, nameSong, open as openPage, packed, putSong, songFile, startSite, type,
        working} from './session.mjs';

let site;
before(async () => { site = await startSite(); });
after(() => site.server.close());

const open = (browser, url = site.url) => openPage(browser, url);

// What the browser keeps of the program's folder: each file's name and bytes.
async function kept(page) {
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

async function keptNames(page) { return Object.keys(await kept(page)).sort(); }

async function waitUntilKept(page, name) {
  return waitFor(async () => (await kept(page))[name], `${name} in the browser`);
}

// A recording of `letters` at pitch step 100, saved as NAME.raw.
async function recordAndSave(page, name, letters) {
  await page.focus('#screen');
  await type(page, ['1', 'Enter', ...letters, 'Enter']);
  await nameSong(page, name);
  await type(page, ['F2']);
  return waitUntilKept(page, `${name}.raw`);
}

const tones = (letters) => letters.map((letter) => 100 * (letter.charCodeAt(0) - 97));
const recorded = (letters) => Array.from(songFile(['', '', '', '', '', ''], 100, tones(letters)));

test('tabs keep each other\'s songs', async (t) => {
  const browser = await launch();
  try {
    const first = await open(browser);
    const second = await open(browser);

    await t.test('a tab that closes takes no song of another with it', async () => {
      const idle = await open(browser);
      await recordAndSave(second, 'mine', ['c']);
      await idle.close();
      await sleep(500);
      assert.deepEqual((await kept(first))['mine.raw'], recorded(['c']));
    });

    await t.test('songs saved in two tabs are both kept, and each tab sees the other\'s', async () => {
      await recordAndSave(first, 'alpha', ['d']);
      await recordAndSave(second, 'beta', ['e']);
      await sleep(500);
      const files = await kept(first);
      assert.deepEqual([files['alpha.raw'], files['beta.raw']], [recorded(['d']), recorded(['e'])]);
      const listed = await first.$$eval('#songs option', (options) => options.map((o) => o.value));
      assert.ok(listed.includes('beta.raw'), listed.join());
      await nameSong(first, 'beta');
      await type(first, ['F3']);
      await waitFor(async () => (await working(first)).equals(Buffer.from(recorded(['e']))),
                    'the other tab\'s song loaded');
    });

    await t.test('a link received in a third tab stays when another saves', async () => {
      const linked = Buffer.from(songFile(['', 'Linked', '', '', '', ''], 120, [330, 440]));
      const third = await open(browser, link(site.url, {v: 1, song: 'linked.raw',
                                                        data: packed(linked)}));
      assert.equal(await message(third), 'song linked.raw received');
      await waitUntilKept(first, 'linked.raw');
      await recordAndSave(first, 'gamma', ['f']);
      await sleep(500);
      assert.deepEqual((await kept(second))['linked.raw'], Array.from(linked));
    });

    await t.test('the working file is the first tab\'s: Esc in another leaves it', async () => {
      const working = (await kept(first))['vrandolk.tmp'];
      assert.ok(working, 'the first tab keeps its working file');
      await second.focus('#screen');
      await type(second, ['Escape']);
      await waitFor(async () => (await message(second)).includes('Vrandolk has ended'), 'the end');
      assert.match(await message(second), /Another tab of Vrandolk keeps the working file/);
      await sleep(500);
      assert.deepEqual((await kept(first))['vrandolk.tmp'], working);
    });
  } finally {
    await browser.close();
  }
});

test('a save the storage has no room for fails at once and keeps the song before it', async () => {
  const browser = await launch();
  try {
    const page = await open(browser);
    // Room for a short song, and none for a long one. (Chromium holds to a quota set before
    // the page's first write.)
    const session = await page.createCDPSession();
    const origin = site.url.slice(0, -1);
    const {usage} = await session.send('Storage.getUsageAndQuota', {origin});
    await session.send('Storage.overrideQuotaForOrigin', {origin, quotaSize: usage + 4000});
    const earlier = songFile(['', 'Earlier', '', '', '', ''], 100, [440]);
    await putSong(page, 'song.raw', earlier);
    await waitUntilKept(page, 'song.raw');
    // A song of 40 kB that the browser's storage cannot compress: each tone's line goes on
    // with letters at random. The browser refuses it; the tab keeps it for a load.
    let seed = 1;
    const letter = () => String.fromCharCode(65 + ((seed = (seed * 48271) % 2147483647) % 58));
    await putSong(page, 'long.raw', songFile(['', 'Long', '', '', '', ''], 100, Array.from(
      {length: 160}, () => `440 ${Array.from({length: 251}, letter).join('')}`)));
    await waitFor(async () => (await message(page)).includes('storage for this page is full'),
                  'the refusal told');
    await nameSong(page, 'long');
    await type(page, ['F3']);
    await nameSong(page, 'song');
    await page.keyboard.press('F2');
    await waitFor(async () => (await message(page)).includes('Vrandolk has ended'),
                  'the end of the save', 10000);
    assert.match(await message(page), /^Runtime error 101 at /);
    const files = await kept(page);
    assert.deepEqual(files['song.raw'], Array.from(earlier));
    assert.deepEqual(Object.keys(files).filter((name) => name.startsWith('.')), []);
  } finally {
    await browser.close();
  }
});

test('a save\'s copy that a killed browser left behind is removed at the start', async () => {
  const browser = await launch();
  try {
    let page = await open(browser);
    await page.evaluate(() => new Promise((resolve) => {
      const opening = indexedDB.open('/vrandolk');
      opening.onsuccess = () => {
        const transaction = opening.result.transaction('FILE_DATA', 'readwrite');
        transaction.objectStore('FILE_DATA').put(
          {timestamp: new Date(), mode: 0o100666, contents: new Uint8Array([49, 13, 10])},
          '/vrandolk/.song.raw.AbC123');
        transaction.oncomplete = () => { opening.result.close(); resolve(); };
      };
    }));
    await page.close();
    page = await open(browser);
    await sleep(300);
    assert.deepEqual(await keptNames(page), []);
    assert.equal(await page.evaluate(() => Module.FS.analyzePath('/vrandolk/.song.raw.AbC123').exists),
                 false);
  } finally {
    await browser.close();
  }
});
