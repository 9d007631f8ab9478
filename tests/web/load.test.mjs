// The bar's Load as a command of the program: while it records, plays or edits a field it says
// why not and changes nothing (no song stored, no key typed for the user); idle, it leaves the
// program as F1 with the song's name and then F3 would, after the keys typed before it.
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {differences, launch, screen, sleep, storedFile, waitFor} from './browser.mjs';
import {ROOT, isError, message, nameSong, open, putSong, songFile, startSite, type,
        working} from './session.mjs';

const SHIPPED = 'elise.raw';  // comes with the program: stored only once a Load takes it
const SHIPPED_BYTES = readFileSync(join(ROOT, 'data', 'songs', SHIPPED));

let site;
before(async () => { site = await startSite(); });
after(() => site.server.close());

const fieldName = (page) => page.evaluate(() => Module.UTF8ToString(
  Module._vrandolk_song_file_name()));
const recorded = (tones) => songFile(['', '', '', '', '', ''], 100, tones);
// Forty seconds of tones: a playback that runs until Space stops it.
const long = songFile(['', 'Long', '', '', '', ''], 100, Array(400).fill(440));

async function load(page, value) {
  await page.select('#songs', value);
  await page.click('#load');
}

// What keeps the program busy, the refusal it gives, what ends it, and what the program was
// left with: the Load must have changed none of it.
const BUSY = [
  {what: 'recording', says: 'Vrandolk is recording (Enter ends the recording)',
   start: (page) => type(page, ['1', 'Enter', 'c']),
   end: (page) => type(page, ['d', 'Enter']),
   field: 'output.raw', working: recorded([200, 300])},
  {what: 'playing', says: 'Vrandolk is playing (Space stops it)',
   start: async (page) => {
     await putSong(page, 'long.raw', long);
     await nameSong(page, 'long');
     await type(page, ['F3']);
     await waitFor(async () => (await working(page)).equals(long), 'long.raw loaded');
     await type(page, [' ']);
   },
   end: (page) => type(page, [' ']),
   field: 'long.raw', working: long},
  {what: 'editing a field', says: 'a field is being edited (Enter ends it)',
   start: (page) => type(page, ['F1', 'a', 'b']),
   end: (page) => type(page, ['Enter']),
   field: 'ab.raw', working: Buffer.alloc(0)},
];

test('Load while the program is busy says why not and changes nothing; idle, it loads',
     async () => {
  for (const busy of BUSY) {
    const browser = await launch();
    try {
      const page = await open(browser, site.url);
      await waitFor(() => page.$(`#songs option[value="shipped:${SHIPPED}"]`), 'the list');
      await busy.start(page);
      await load(page, `shipped:${SHIPPED}`);
      await waitFor(() => message(page), `the answer while ${busy.what}`);
      assert.equal(await message(page), `${SHIPPED} was not loaded: ${busy.says}`);
      assert.equal(await isError(page), true, busy.what);
      assert.equal(await storedFile(page, SHIPPED), null, `${busy.what}: the song stored`);
      await page.focus('#screen');
      await busy.end(page);
      await waitFor(async () => await fieldName(page) === busy.field &&
                                (await working(page)).equals(busy.working),
                    `the program as ${busy.what} left it`);

      // Idle now: the same Load loads it, stores it and takes the refusal back.
      await load(page, `shipped:${SHIPPED}`);
      await waitFor(async () => (await working(page)).equals(SHIPPED_BYTES),
                    `loaded after ${busy.what}`);
      assert.equal(await fieldName(page), SHIPPED, busy.what);
      assert.deepEqual(Buffer.from(await storedFile(page, SHIPPED)), SHIPPED_BYTES, busy.what);
      assert.equal(await message(page), '', busy.what);
    } finally {
      await browser.close();
    }
  }
});

test('Load after the program has ended says so', async () => {
  const browser = await launch();
  try {
    const page = await open(browser, site.url);
    await putSong(page, 'tune.raw', songFile(['', 'Tune', '', '', '', ''], 100, [440]));
    await waitFor(() => page.$('#songs option[value="tune.raw"]'), 'the list');
    await type(page, ['Escape']);
    await waitFor(async () => (await message(page)).includes('Vrandolk has ended'), 'the end');
    await load(page, 'tune.raw');
    assert.equal(await message(page),
                 'tune.raw was not loaded: Vrandolk has ended - reload to start again');
  } finally {
    await browser.close();
  }
});

test('keys typed before a Load are the program\'s first: an Enter that ends a recording',
     async () => {
  const browser = await launch();
  try {
    const page = await open(browser, site.url);
    const tune = songFile(['', 'Tune', '', '', '', ''], 100, [440, 660]);
    await putSong(page, 'tune.raw', tune);
    await waitFor(() => page.$('#songs option[value="tune.raw"]'), 'the list');
    await page.select('#songs', 'tune.raw');
    await type(page, ['1', 'Enter']);
    // All at once, inside the wait of c's tone.
    await page.evaluate(() => {
      const screen = document.getElementById('screen');
      for (const [code, key] of [['KeyC', 'c'], ['Enter', 'Enter']]) {
        for (const kind of ['keydown', 'keyup']) {
          screen.dispatchEvent(new KeyboardEvent(kind, {code, key, bubbles: true}));
        }
      }
      document.getElementById('load').click();
    });
    await waitFor(async () => (await working(page)).equals(tune), 'tune.raw loaded');
    assert.equal(await fieldName(page), 'tune.raw');
    assert.equal(await message(page), '');
  } finally {
    await browser.close();
  }
});

test('an idle Load leaves the screen as F1 with the name and then F3 do, a failed load too',
     async () => {
  const tune = songFile(['Skupina', 'Tune', '2002', '', '', ''], 120, [440, 660, 880, 30000]);
  // A song, and a name the load cannot read (a folder of that name).
  const songs = [
    {name: 'tune', put: (page) => putSong(page, 'tune.raw', tune)},
    {name: 'folder', put: (page) => page.evaluate(() => Module.FS.mkdir('/vrandolk/folder.raw'))},
  ];
  for (const {name, put} of songs) {
    const browser = await launch();
    try {
      const loaded = await open(browser, site.url);
      await put(loaded);
      await putSong(loaded, 'other.raw', tune);  // its write-back lists the folder too
      await waitFor(() => loaded.$(`#songs option[value="${name}.raw"]`), 'the list');
      await load(loaded, `${name}.raw`);
      const typed = await open(browser, site.url);  // in front now, for its keys
      await put(typed);
      await nameSong(typed, name);
      await type(typed, ['F3']);
      for (const page of [loaded, typed]) {
        await waitFor(async () => await fieldName(page) === `${name}.raw`, `${name}.raw named`);
      }
      await sleep(300);  // drawn
      assert.equal(differences(await screen(loaded), await screen(typed)), 0, name);
    } finally {
      await browser.close();
    }
  }
});
