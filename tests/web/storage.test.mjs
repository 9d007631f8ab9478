// The songs in the browser's storage with several tabs of one browser open at once, a storage
// that is full, and a save that a killed browser never finished: no song is ever lost.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {launch, sleep, waitFor} from './browser.mjs';
import {kept, link, message, nameSong, open as openPage, packed, putSong, songFile, startScreen,
        startSite, type, working} from './session.mjs';

let site;
before(async () => { site = await startSite(); });
after(() => site.server.close());

const open = (browser, url = site.url) => openPage(browser, url);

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

// A recording of `letters` at pitch step 100, begun and left running.
async function startRecording(page, letters) {
  await page.focus('#screen');
  await type(page, ['1', 'Enter', ...letters]);
}

// Waits until the browser keeps the working file as a recording of `letters`.
async function waitUntilRecorded(page, letters) {
  const expected = JSON.stringify(recorded(letters));
  await waitFor(async () => JSON.stringify((await kept(page))['vrandolk.tmp']) === expected,
                `the recording of ${letters.join('')} in the browser`);
}

// Waits until the tab's program has the working file as a recording of `letters`.
async function waitUntilInFolder(page, letters) {
  const expected = Buffer.from(recorded(letters));
  await waitFor(async () => (await working(page)).equals(expected),
                `the recording of ${letters.join('')} in the program's folder`);
}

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

test('a recording is in the browser as it grows, and the page opened again finds it', async () => {
  // Each way to leave a tab mid-recording, and the tab the program then runs in.
  const leaves = [
    {how: 'a reload', leave: async (page) => {
      await page.reload();
      return page;
    }},
    {how: 'a language switch', leave: async (page) => {
      await Promise.all([page.waitForNavigation(), page.select('#language', 'en')]);
      return page;
    }},
    {how: 'the tab closed', leave: async (page, browser) => {
      await page.close();
      const next = await browser.newPage();
      await next.goto(site.url);
      return next;
    }},
  ];
  for (const {how, leave} of leaves) {
    const browser = await launch();
    try {
      let page = await open(browser);
      await startRecording(page, ['c', 'e']);
      await waitUntilRecorded(page, ['c', 'e']);
      // The last tone goes the moment the program has written it.
      await page.keyboard.press('g');
      await waitUntilInFolder(page, ['c', 'e', 'g']);
      page = await leave(page, browser);
      await startScreen(page, `the start screen after ${how}`);
      await waitUntilRecorded(page, ['c', 'e', 'g']);
      await waitUntilInFolder(page, ['c', 'e', 'g']);
    } finally {
      await browser.close();
    }
  }
});

test('a tab opened while another runs takes the working file over when that one lets it go',
     async () => {
  // How the first tab lets the working file go, and which tab recorded: the second keeps its
  // own recording, or takes the one the first left.
  const cases = [
    {how: 'closed', recorder: 'second'},
    {how: 'ended with Esc', recorder: 'second'},
    {how: 'closed', recorder: 'first'},
  ];
  for (const {how, recorder} of cases) {
    const what = `the first tab ${how}, ${recorder} recording`;
    const browser = await launch();
    try {
      const first = await open(browser);
      const second = await open(browser);
      assert.match(await message(second), /Another tab of Vrandolk keeps the working file/, what);
      const tabs = {first, second};
      await startRecording(tabs[recorder], ['c', 'd']);
      if (recorder === 'first') await waitUntilRecorded(first, ['c', 'd']);
      if (how === 'closed') {
        await first.close();
      } else {
        await first.focus('#screen');
        await type(first, ['Escape']);
      }
      await waitFor(async () => (await message(second)).includes('this tab keeps it in the'),
                    `the takeover told: ${what}`);
      await waitUntilRecorded(second, ['c', 'd']);
      await waitUntilInFolder(second, ['c', 'd']);
      // From now on it is the first tab: what it records is stored, and Esc removes it.
      if (recorder === 'first') await startRecording(second, ['c', 'd']);
      await type(second, ['e']);
      await waitUntilRecorded(second, ['c', 'd', 'e']);
      await type(second, ['Enter', 'Escape']);
      await waitFor(async () => (await message(second)).includes('Vrandolk has ended'), what);
      assert.equal(await message(second), 'Vrandolk has ended - reload to start again', what);
      await waitFor(async () => !(await kept(second))['vrandolk.tmp'],
                    `the working file removed: ${what}`);
    } finally {
      await browser.close();
    }
  }
});
