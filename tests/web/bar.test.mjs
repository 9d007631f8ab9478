// The bar as a user meets it: a song chosen in the list loaded or deleted, what comes in by a
// link or an upload bounded, named and never put over a song without asking, and the bar
// reached from the keyboard with the keys given back to the program after a click.
import assert from 'node:assert/strict';
import {mkdtemp, readdir, readFile, rm} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';
import {after, before, test} from 'node:test';

import {launch, sleep, storedFile, waitFor} from './browser.mjs';
import {isError, link, message, nameSong, open as openPage, packed, putSong, songFile, startSite,
        type, upload, working} from './session.mjs';

const SHIPPED_SONGS = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'data', 'songs');

let site;
before(async () => { site = await startSite(); });
after(() => site.server.close());

const open = (browser, url = site.url) => openPage(browser, url);
const song = (title, tones) => songFile(['', title, '', '', '', ''], 100, tones);
const listed = (page) => page.$$eval('#songs option', (options) => options.map((o) => o.value));
const fieldName = (page) => page.evaluate(() => Module.UTF8ToString(Module._vrandolk_song_file_name()));

async function withBrowser(run) {
  const browser = await launch();
  const folder = await mkdtemp(join(tmpdir(), 'vrandolk-bar-'));
  try {
    await run(browser, folder);
  } finally {
    await browser.close();
    await rm(folder, {recursive: true, force: true});
  }
}

// Answers the page's next question (a confirm) with `yes`, and gives its text.
function answer(page, yes) {
  return new Promise((resolve) => page.once('dialog', async (dialog) => {
    const text = dialog.message();
    await (yes ? dialog.accept() : dialog.dismiss());
    resolve(text);
  }));
}

test('a first visit lists the songs that come with the program, and a load stores one', () =>
  withBrowser(async (browser) => {
    const shipped = (await readdir(SHIPPED_SONGS)).filter((name) => name.endsWith('.raw')).sort();
    const page = await open(browser);
    await waitFor(async () => (await listed(page)).length > 1, 'the list');
    const offered = ['', ...shipped.map((name) => `shipped:${name}`)];
    assert.deepEqual(await listed(page), offered);
    const [first, ...rest] = shipped;
    // One not in the browser yet leaves nothing to delete, whatever a question is answered.
    const dismiss = (dialog) => dialog.dismiss();
    page.on('dialog', dismiss);
    await page.select('#songs', `shipped:${first}`);
    await page.click('#delete');
    assert.equal(await storedFile(page, first), null);
    assert.equal(await message(page), `${first} comes with Vrandolk and is not in this ` +
                                      'browser: there is nothing to delete.');
    assert.deepEqual(await listed(page), offered);
    page.off('dialog', dismiss);
    const bytes = await readFile(join(SHIPPED_SONGS, first));
    await page.select('#songs', `shipped:${first}`);
    await page.click('#load');
    await waitFor(async () => (await working(page)).equals(bytes), `${first} loaded`);
    assert.ok(Buffer.from(await storedFile(page, first)).equals(bytes));
    assert.deepEqual(await listed(page), ['', first, ...rest.map((name) => `shipped:${name}`)]);
  }));

test('a song chosen in the list loads as F1 and F3 would, and is deleted when confirmed', () =>
  withBrowser(async (browser) => {
    const page = await open(browser);
    const tune = song('Tune', [440, 660]);
    const eight = song('Eight', [880]);
    await putSong(page, 'tune.raw', tune);
    await putSong(page, 'eightchr.raw', eight);
    await waitFor(async () => (await listed(page)).includes('eightchr.raw'), 'the list');
    // A name of eight characters ends the editor by itself: no Enter may follow (it records).
    for (const [name, bytes] of [['tune.raw', tune], ['eightchr.raw', eight]]) {
      await page.select('#songs', name);
      await page.click('#load');
      await waitFor(async () => (await working(page)).equals(bytes), `${name} loaded`);
      assert.equal(await fieldName(page), name);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    }
    await sleep(300);
    assert.ok((await working(page)).equals(eight), 'no recording began');

    await page.select('#songs', 'tune.raw');
    const asked = answer(page, false);
    await page.click('#delete');
    assert.equal(await asked, 'Delete tune.raw from this browser?');
    assert.ok(await storedFile(page, 'tune.raw'));
    const confirmed = answer(page, true);
    await page.select('#songs', 'tune.raw');
    await page.click('#delete');
    await confirmed;
    assert.equal(await storedFile(page, 'tune.raw'), null);
    assert.ok(!(await listed(page)).includes('tune.raw'));
    assert.equal(await message(page), 'tune.raw deleted');
  }));

test('what comes in is bounded, named as a song and says its name', () =>
  withBrowser(async (browser, folder) => {
    // Each upload's name and bytes, and the song it becomes (null: refused, with what is said).
    const cases = [
      {upload: 'píseň.raw', song: 'pse.raw', says: 'song pse.raw stored (from píseň.raw)'},
      {upload: 'SONG.RAW', song: 'SONG.raw', says: 'song SONG.raw stored (from SONG.RAW)'},
      {upload: 'averylongname.raw', song: 'averylon.raw',
       says: 'song averylon.raw stored (from averylongname.raw)'},
      {upload: 'empty.raw', song: 'empty.raw', bytes: Buffer.alloc(0),
       says: 'song empty.raw stored'},
      {upload: 'ÄÖÜ.raw', song: null, says: /this one has none/},
      {upload: '日本.raw', song: null, says: /this one has none/},
      {upload: 'notes.txt', song: null, says: /Upload takes a song \(.raw\) or a melody/},
      {upload: 'quartet.musicxml', song: null, says: 'quartet.musicxml: the page does not read ' +
       'MusicXML scores; vrandolk import does - nothing was stored'},
      {upload: 'big.raw', song: null, bytes: Buffer.alloc(200 * 1024, 0x31),
       says: 'big.raw: its 200 KiB are more than a song holds (160 KiB); nothing was stored'},
    ];
    const page = await open(browser);
    for (const c of cases) {
      const bytes = c.bytes ?? song(c.upload, [440]);
      const said = await upload(page, folder, c.upload, bytes);
      if (c.song) {
        assert.equal(said, c.says, c.upload);
        assert.deepEqual(Buffer.from(await storedFile(page, c.song)), bytes, c.upload);
      } else {
        if (c.says instanceof RegExp) assert.match(said, c.says, c.upload);
        else assert.equal(said, c.says, c.upload);
        assert.equal(await isError(page), true, c.upload);
      }
    }
    assert.equal(await storedFile(page, '.raw'), null, 'a name of nothing is refused');
    assert.equal(await storedFile(page, 'big.raw'), null);

    // A link: a bomb that would inflate far past a song stops there; a later form is refused.
    const bomb = await open(browser, link(site.url, {v: 1, song: 'bomb.raw',
                                                     data: packed(Buffer.alloc(50 << 20))}));
    assert.equal(await message(bomb),
                 'The song in this link is larger than a song can be (160 KiB); nothing was stored.');
    assert.equal(await storedFile(bomb, 'bomb.raw'), null);
    const later = await open(browser, link(site.url, {v: 2, song: 'later.raw',
                                                      data: packed(song('L', [1]))}));
    assert.match(await message(later), /of a later form \(2\) than this page reads \(1\); nothing was stored/);
    assert.equal(await storedFile(later, 'later.raw'), null);
    // A link made before links had a form is of the first.
    const old = song('Old', [262]);
    const before = await open(browser, link(site.url, {song: 'old.raw', data: packed(old)}));
    assert.equal(await message(before), 'song old.raw received');
    assert.deepEqual(Buffer.from(await storedFile(before, 'old.raw')), old);
  }));

test('a link or upload of a song the browser has asks first, and offers to load what came', () =>
  withBrowser(async (browser, folder) => {
    const page = await open(browser);
    const first = song('First', [440]);
    const second = song('Second', [880]);
    await upload(page, folder, 'mine.raw', first);
    let asked = answer(page, false);
    assert.equal(await upload(page, folder, 'mine.raw', second),
                 'mine.raw kept as it was; mine.raw was not stored');
    assert.equal(await asked, 'This browser has a song mine.raw already. Replace it with mine.raw?');
    assert.deepEqual(Buffer.from(await storedFile(page, 'mine.raw')), first);
    asked = answer(page, true);
    assert.equal(await upload(page, folder, 'mine.raw', second), 'song mine.raw stored');
    await asked;
    assert.deepEqual(Buffer.from(await storedFile(page, 'mine.raw')), second);
    // The line's Load loads it.
    await page.click('#message-load');
    await waitFor(async () => (await working(page)).equals(second), 'the upload loaded');
    assert.equal(await fieldName(page), 'mine.raw');
    await sleep(500);  // written back

    // A link of the same name, in a new tab: asked before the program starts.
    const tab = await browser.newPage();
    asked = answer(tab, false);
    await tab.goto(link(site.url, {v: 1, song: 'mine.raw', data: packed(song('Linked', [330]))}));
    assert.match(await asked, /has a song mine.raw already/);
    await waitFor(async () => (await message(tab)).includes('kept as it was'), 'the answer');
    assert.deepEqual(Buffer.from(await storedFile(tab, 'mine.raw')), second);
  }));

test('Share says when a song is too large for a link', () =>
  withBrowser(async (browser) => {
    const page = await open(browser);
    // Random bytes do not compress: 1.6 MB of them make a link of more than 2 MB.
    await page.evaluate(() => {
      const bytes = new Uint8Array(1600 * 1024);
      for (let at = 0; at < bytes.length; at += 65536) {
        crypto.getRandomValues(bytes.subarray(at, at + 65536));
      }
      Module.FS.writeFile('/vrandolk/huge.raw', bytes);
    });
    await nameSong(page, 'huge');
    await page.click('#share');
    await waitFor(async () => (await message(page)).includes('too large'), 'the answer');
    assert.match(await message(page),
                 /^huge.raw is too large for a link \(\d+ KiB of the 2048 KiB a browser takes\)/);
  }));

test('F6 moves between the screen and the bar, and a click gives the keys back to the program', () =>
  withBrowser(async (browser) => {
    const page = await open(browser);
    const focused = () => page.evaluate(() => document.activeElement.id);
    await page.keyboard.press('F6');
    assert.equal(await focused(), 'upload-button');
    await page.keyboard.press('Tab');
    await page.keyboard.press('F6');
    assert.equal(await focused(), 'screen');
    // The message line's Load is of the bar's pane.
    await page.evaluate(() => say('song offered', false, () => {}));
    await page.focus('#message-load');
    await page.keyboard.press('F6');
    assert.equal(await focused(), 'screen');
    // After Mute, Space is the program's: it starts a recording's playback, not Mute again.
    await page.click('#mute');
    assert.equal(await focused(), 'screen');
    await type(page, ['1', 'Enter', 'c', 'Enter']);
    await page.keyboard.press(' ');
    await sleep(200);
    assert.equal(await page.$eval('#mute', (box) => box.checked), true);
  }));
