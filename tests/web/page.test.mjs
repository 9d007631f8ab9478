// The browser page in headless Chromium, as a user meets it: the screen, a round of use with
// the songs in the browser's storage, melodies uploaded and songs downloaded in other formats,
// the end, shared links, and the sound worklet.
import assert from 'node:assert/strict';
import {readFile, mkdtemp, readdir, rm} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {HEIGHT, WIDTH, differences, launch, readGolden, screen, sleep, storedFile,
        waitFor} from './browser.mjs';
import {NATIVE_MISSING, command, keyOf, midiFile, speakerPitch} from './formats.mjs';
import {GOLDEN_DIR, alt, downloadAs, downloads, isError, lines, message, nameSong,
        open as openPage, putSong, shareLink, songFile, startScreen, startSite, type,
        upload} from './session.mjs';
import rtttl from 'rtttl-parse';

let site;
before(async () => { site = await startSite(); });
after(() => site.server.close());

const open = (browser, url = site.url) => openPage(browser, url);

test('the start screen and a lit key are the scenario tests\' pictures', async () => {
  const browser = await launch();
  try {
    const page = await open(browser);
    const first = readGolden(await readFile(join(GOLDEN_DIR, 'first_pass.png')));
    await waitFor(async () => differences(await screen(page), first) === 0, 'the first pass');
    const lit = readGolden(await readFile(join(GOLDEN_DIR, 'key_lit.png')));
    await page.keyboard.press('5');
    await sleep(300);
    await page.keyboard.press('g');
    // Its 100 ms wait shows the lit key.
    const seen = await waitFor(async () => {
      const now = await screen(page);
      return differences(now, lit) === 0 ? now : null;
    }, 'the lit key of G', 2000);
    assert.equal(seen.length, WIDTH * HEIGHT);
  } finally {
    await browser.close();
  }
});

test('a round of use keeps its song in the browser and gives it for download', async () => {
  const browser = await launch();
  const downloads = await mkdtemp(join(tmpdir(), 'vrandolk-downloads-'));
  try {
    let page = await open(browser);
    // The artist and the name, then pitch step 100 and a recording of c, e, g.
    await alt(page, '1');
    await type(page, ['A', 'r', 't', 'Enter'], 60);
    await page.keyboard.press('F1');
    await type(page, ['s', 'o', 'n', 'g', '1', 'Enter'], 60);
    await type(page, ['1', 'Enter', 'c', 'e', 'g', 'Enter', ' ']);
    await sleep(600);  // the playback
    await type(page, ['F2']);
    const expected = songFile(['Art', '', '', '', '', ''], 100, [200, 400, 600]);
    assert.deepEqual(Buffer.from(await storedFile(page, 'song1.raw')), expected);

    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
    await page.click('#download');
    // The browser may show the file by its name before it has written all of it.
    const downloaded = await waitFor(async () => (await readdir(downloads)).includes('song1.raw') &&
                                       (await readFile(join(downloads, 'song1.raw'))).length > 0,
                                     'the download');
    assert.ok(downloaded);
    assert.deepEqual(await readFile(join(downloads, 'song1.raw')), expected);

    // A reload starts the program again over the same storage.
    await sleep(500);  // written back
    await page.close();
    page = await open(browser);
    assert.deepEqual(Buffer.from(await storedFile(page, 'song1.raw')), expected);
    await page.keyboard.press('F1');
    await type(page, ['s', 'o', 'n', 'g', '1', 'Enter', 'F3'], 60);
    await sleep(200);
    assert.deepEqual(Buffer.from(await storedFile(page, 'vrandolk.tmp')), expected);
    const songs = await page.$$eval('#songs option', (options) => options.map((o) => o.value));
    assert.ok(songs.includes('song1.raw'), songs.join());

    // Esc: the end on the page, and the working file gone from the storage.
    await page.keyboard.press('Escape');
    await waitFor(async () => (await message(page)).includes('Vrandolk has ended'), 'the end');
    assert.equal(await message(page), 'Vrandolk has ended - reload to start again');
    assert.equal(await page.$eval('#screen', (canvas) => canvas.hidden), true);
    await sleep(500);
    await page.close();
    page = await open(browser);
    assert.equal(await storedFile(page, 'vrandolk.tmp'), null);
  } finally {
    await browser.close();
    await rm(downloads, {recursive: true, force: true});
  }
});

// Compared with the command line's only where there is one to compare with.
const NATIVE = {skip: NATIVE_MISSING ?? false};

// Where two files first differ, for a message that does not print megabytes.
function firstDifference(a, b) {
  const length = Math.min(a.length, b.length);
  for (let i = 0; i < length; ++i) if (a[i] !== b[i]) return `byte ${i}`;
  return a.length === b.length ? 'none' : `the lengths, ${a.length} and ${b.length}`;
}

test('Upload makes melodies into songs as `vrandolk import` does, and says their names',
     async (t) => {
  const low = {key: 12, at: 1200, ticks: 240};  // 16 Hz, below the speaker
  const notes = [{key: 60, at: 0, ticks: 480}, {key: 64, at: 480, ticks: 480}, low,
                 {key: 67, at: 1440, ticks: 960}];
  const ringtone = Array.from({length: 600}, (_, i) => 'cdefgab'[i % 7]).join(',');
  const melodies = [
    {upload: 'My Tune!.mid', song: 'MyTune.raw', title: 'Tune', says: /1 note too low/,
     bytes: midiFile('Tune', notes)},
    {upload: 'Nokia-Tune.RTTTL', song: 'NokiaTun.raw', title: 'Nokia',
     bytes: 'Nokia:d=4,o=5,b=180:8e6,8d6,f#,g#,8c#6,8b,d,e,8b,8a,c#,e,2a\n'},
    {upload: 'a long ringtone.rtttl', song: 'alongrin.raw', title: 'Long',
     says: /cut at 556 steps, .* its beat of 120 ms needs 600 steps/, bytes: `Long:d=16,o=5,b=125:${ringtone}\n`},
    {upload: 'menuet.play', song: 'menuet.raw', title: '-', bytes: 'T120 O3 L8 C D E F G4 G4\n'},
  ];
  const browser = await launch();
  const folder = await mkdtemp(join(tmpdir(), 'vrandolk-uploads-'));
  try {
    const page = await open(browser);
    const made = [];
    for (const melody of melodies) {
      const said = lines(await upload(page, folder, melody.upload, melody.bytes));
      assert.equal(said[0], `song ${melody.song} stored (from ${melody.upload})`, melody.upload);
      assert.equal(await isError(page), false, melody.upload);
      if (melody.says) assert.match(said.slice(1).join('\n'), melody.says, melody.upload);
      const stored = await storedFile(page, melody.song);
      assert.ok(stored, `${melody.song} is stored`);
      const texts = lines(Buffer.from(stored).toString('latin1'));
      assert.deepEqual([texts[1], texts[4]], [`${melody.title}\r`, 'imported\r'], melody.upload);
      made.push({...melody, stored: Buffer.from(stored), warnings: said.slice(1)});
    }
    const other = await upload(page, folder, 'menuet 2.play', 'T120 O4 C\n');
    assert.equal(lines(other)[0], 'song menuet2.raw stored (from menuet 2.play)');
    page.once('dialog', (dialog) => dialog.accept());  // it asks before it replaces a song
    const again = await upload(page, folder, 'menuet!.play', 'T120 O4 C\n');
    assert.equal(lines(again)[0],
                 'song menuet.raw stored (from menuet!.play)');
    await waitFor(async () => {
      const songs = await page.$$eval('#songs option', (options) => options.map((o) => o.value));
      return made.every((melody) => songs.includes(melody.song));
    }, 'the songs in the list');

    await t.test('the same song files and warnings as vrandolk import', NATIVE, () => {
      for (const melody of made) {
        const native = command('import', melody.upload, melody.bytes, 'out.raw');
        assert.equal(native.status, 0, melody.upload);
        assert.deepEqual(melody.stored, native.output, melody.upload);
        assert.deepEqual(melody.warnings, native.lines, melody.upload);
      }
    });
  } finally {
    await browser.close();
    await rm(folder, {recursive: true, force: true});
  }
});

test('an upload that is not its format says where it broke and stores nothing', async (t) => {
  const broken = [
    {upload: 'bad.mid', where: 'byte 25: ',
     bytes: midiFile('Tune', [{key: 60, at: 0, ticks: 480}]).subarray(0, 25)},
    {upload: 'bad.rtttl', where: 'line 1, column 24: expected a note',
     bytes: 'Bad:d=4,o=5,b=180:8e6,8q6\n'},
    {upload: 'bad.play', where: 'line 2, column 8: expected a PLAY command',
     bytes: 'T120 O3\nL8 C D Z\n'},
  ];
  const browser = await launch();
  const folder = await mkdtemp(join(tmpdir(), 'vrandolk-uploads-'));
  try {
    const page = await open(browser);
    const said = [];
    for (const input of broken) {
      const text = await upload(page, folder, input.upload, input.bytes);
      assert.ok(text.startsWith(`${input.upload}: ${input.where}`), text);
      assert.ok(text.endsWith(' - nothing was stored'), text);
      assert.equal(await isError(page), true, input.upload);
      assert.equal(await storedFile(page, 'bad.raw'), null, input.upload);
      said.push(text);
    }
    await t.test('where vrandolk import says it broke', NATIVE, () => {
      broken.forEach((input, i) => {
        const native = command('import', input.upload, input.bytes, 'bad.raw');
        assert.equal(native.status, 65, input.upload);
        assert.deepEqual([said[i]], native.lines.map((line) => `${line} - nothing was stored`));
      });
    });
  } finally {
    await browser.close();
    await rm(folder, {recursive: true, force: true});
  }
});

test('Download gives the song in every format as `vrandolk export` does', async (t) => {
  // Runs of tones, holds, rests, a silent start, tones beyond MIDI and beyond the ringtones'
  // octaves, and texts of code page 437; its WAV (16 MB) is more than the program's first memory.
  const pattern = [0, 262, 294, 330, 10, 30000, 392, 15000, 440, 0, 880, 1760, 3520, 3520];
  const song = songFile(['Skupina A', 'Jarni', '1999', '', 'P\x82sen', '\x01 x'], 300,
                        Array.from({length: 556}, (_, i) => pattern[i % pattern.length]));
  const browser = await launch();
  const folder = await mkdtemp(join(tmpdir(), 'vrandolk-downloads-'));
  try {
    const page = await open(browser);
    const take = await downloads(page, folder);
    await putSong(page, 'jarni.raw', song);
    await nameSong(page, 'jarni');
    const formats = await page.$$eval('#download-format option',
                                      (options) => options.map((o) => o.value));
    assert.deepEqual(formats, ['raw', 'wav', 'mid', 'rtttl', 'play', 'beep', 'grub', 'ino', 'h']);
    const got = {};
    for (const format of formats) {
      await downloadAs(page, format);
      got[format] = {bytes: await take(`jarni.${format}`), said: lines(await message(page))};
      if (format !== 'raw') assert.equal(got[format].said[0], `jarni.${format} made from jarni.raw`);
    }
    assert.deepEqual(got.raw.bytes, song);
    // Each conversion's memory is handed back: more WAVs need no more of it.
    const memory = () => page.evaluate(() => Module.HEAPU8.length);
    const before = await memory();
    for (let i = 0; i < 3; ++i) await downloadAs(page, 'wav');
    assert.equal(await memory(), before);

    // A WAV that the tab could not hold is refused, and nothing downloaded.
    await putSong(page, 'huge.raw', songFile(['', '', '', '', '', ''], 65535, Array(556).fill(440)));
    await nameSong(page, 'huge');
    await downloadAs(page, 'wav');
    assert.match(await message(page),
                 /^huge\.wav: its \d+ MiB are more than a browser tab holds \(256 MiB\)/);
    assert.equal(await isError(page), true);
    await downloadAs(page, 'raw');
    await take('huge.raw');
    assert.equal((await readdir(folder)).includes('huge.wav'), false);

    await t.test('the bytes and the warnings of vrandolk export', NATIVE, () => {
      for (const format of formats.filter((name) => name !== 'raw')) {
        const native = command('export', 'jarni.raw', song, `jarni.${format}`);
        assert.equal(native.status, 0, format);
        const {bytes, said} = got[format];
        assert.ok(bytes.equals(native.output),
                  `${format}: they differ at ${firstDifference(bytes, native.output)}`);
        assert.deepEqual(said.slice(1), native.lines, format);
      }
    });
  } finally {
    await browser.close();
    await rm(folder, {recursive: true, force: true});
  }
});

test('the ringtone the page writes reads back with rtttl-parse as the song\'s steps', async () => {
  const delayMs = 125;
  const tones = [440, 440, 523, 30000, 659, 659, 659, 880, 10, 1047, 2093, 3136, 30000, 30000, 262];
  const browser = await launch();
  const folder = await mkdtemp(join(tmpdir(), 'vrandolk-downloads-'));
  try {
    const page = await open(browser);
    const take = await downloads(page, folder);
    await putSong(page, 'ring.raw', songFile(['', 'Ring tone', '', '', '', ''], delayMs, tones));
    await nameSong(page, 'ring');
    await downloadAs(page, 'rtttl');
    const parsed = rtttl.parse((await take('ring.rtttl')).toString('latin1'));
    assert.equal(parsed.name, 'Ring tone');
    // Each step's key, or null for a rest: a tone of 18 Hz or less holds the one before.
    const expected = [];
    for (const hz of tones) {
      expected.push(hz <= 18 ? expected.at(-1) : hz >= 20000 ? null : keyOf(speakerPitch(hz)));
    }
    const heard = [];
    for (const note of parsed.melody) {
      const steps = note.duration / delayMs;
      assert.ok(Math.abs(steps - Math.round(steps)) < 1e-9, `${note.duration} ms is no whole step`);
      const key = note.frequency === 0 ? null : keyOf(note.frequency);
      heard.push(...Array(Math.round(steps)).fill(key));
    }
    assert.deepEqual(heard, expected);
  } finally {
    await browser.close();
    await rm(folder, {recursive: true, force: true});
  }
});

test('a shared link brings its song to a fresh browser; a damaged one brings nothing', async () => {
  const song = songFile(['Skupina A', 'Jarni', '1999', '', 'Pisen', ''], 150,
                        Array.from({length: 556}, (_, i) => 100 * (1 + (i * 7) % 49)));
  const sender = await launch();
  let link;
  try {
    const context = sender.defaultBrowserContext();
    await context.overridePermissions(site.url.replace(/\/$/, ''), ['clipboard-read', 'clipboard-write']);
    const page = await open(sender);
    await putSong(page, 'jarni.raw', song);
    await nameSong(page, 'jarni');
    // On the clipboard where the browser lets the page write there, else shown on the page.
    const said = await shareLink(page);
    link = said.includes('clipboard') ? await page.evaluate(() => navigator.clipboard.readText())
                                      : said;
  } finally {
    await sender.close();
  }
  assert.ok(link.length < 4096, `a link of ${link.length} characters`);

  const receiver = await launch();
  try {
    const page = await open(receiver, link);
    assert.equal(await message(page), 'song jarni.raw received');
    assert.deepEqual(Buffer.from(await storedFile(page, 'jarni.raw')), song);
    const damaged = link.slice(0, -12) + 'AAAAAAAAAAAA';
    const other = await open(receiver, damaged.replace('song=jarni.raw', 'song=other.raw'));
    assert.match(await message(other), /could not be read; nothing was stored/);
    assert.equal(await storedFile(other, 'other.raw'), null);
  } finally {
    await receiver.close();
  }
});

test('the worklet sounds the speaker\'s pitch, each tone on its sample', async () => {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.goto(site.url);
    const samples = await page.evaluate(async () => {
      const context = new OfflineAudioContext(1, 12000, 48000);
      await context.audioWorklet.addModule('worklet.js');
      const module = await WebAssembly.compile(await (await fetch('synth.wasm')).arrayBuffer());
      const events = [{frame: 1000, hz: 440}, {frame: 5800, hz: 880}, {frame: 10600, hz: 0}];
      const node = new AudioWorkletNode(context, 'vrandolk-speaker', {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1],
        processorOptions: {module, events}});
      node.connect(context.destination);
      return Array.from((await context.startRendering()).getChannelData(0));
    });
    const crossings = (from, to, level) => {
      const at = [];
      for (let i = Math.max(from, 1); i < to; ++i) {
        const a = samples[i - 1] - level;
        const b = samples[i] - level;
        if ((a < 0) !== (b < 0)) at.push(i - 1 + a / (a - b));
      }
      return at;
    };
    const pitch = (from, to) => {
      const at = crossings(from, to, 0);
      return 48000 * (at.length - 1) / (2 * (at[at.length - 1] - at[0]));
    };
    const speaker = (hz) => 1193181 / Math.floor(1193181 / hz);
    assert.ok(Math.abs(pitch(1200, 5600) - speaker(440)) < speaker(440) * 0.002);
    assert.ok(Math.abs(pitch(6000, 10400) - speaker(880)) < speaker(880) * 0.002);
    const half = 0.125;  // half the level of -12 dBFS
    const edges = [...crossings(0, 12000, half), ...crossings(0, 12000, -half)];
    assert.ok(Math.abs(Math.min(...edges) - 1000) <= 1, `starts at ${Math.min(...edges)}`);
    assert.ok(Math.abs(Math.max(...edges) - 10600) <= 1, `stops at ${Math.max(...edges)}`);
    assert.ok(samples.slice(0, 900).every((s) => s === 0) && samples.slice(10700).every((s) => s === 0));
  } finally {
    await browser.close();
  }
});

test('a page without a 2D canvas ends as a window without a display does', async () => {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      HTMLCanvasElement.prototype.getContext = () => null;
    });
    await page.goto(site.url);
    await waitFor(async () => (await message(page)).includes('Vrandolk has ended'), 'the end');
    assert.equal(await message(page),
                 'Nelze zavest VGA rezim 640x480x16\nVrandolk has ended - reload to start again');
  } finally {
    await browser.close();
  }
});

test('after the first visit the page opens without a network', async () => {
  const browser = await launch();
  try {
    let page = await open(browser);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.close();
    page = await browser.newPage();
    await page.setOfflineMode(true);
    await page.goto(site.url);
    await startScreen(page, 'the start screen, offline');
    const manifest = await page.evaluate(async () => (await fetch('manifest.webmanifest')).json());
    assert.equal(manifest.display, 'standalone');
    assert.equal(manifest.name, 'Vrandolk');
  } finally {
    await browser.close();
  }
});

test('Alt+Enter is the full-screen switch and never the program\'s Enter', async () => {
  const browser = await launch();
  try {
    const page = await open(browser);
    await alt(page, 'Enter');
    await sleep(300);
    assert.equal(await storedFile(page, 'vrandolk.tmp'), null, 'no recording began');
    await page.keyboard.press('Enter');  // and Enter alone still records
    await waitFor(async () => (await storedFile(page, 'vrandolk.tmp')) !== null, 'a recording');
  } finally {
    await browser.close();
  }
});

// A playback of `count` steps 40 ms apart, as the worklet is told it: the tones' events and
// the context's rate. `rested`: the sound is let rest before Space, and must wake for it.
async function playbackToWorklet(page, count, rested = false) {
  const tones = Array.from({length: count}, (_, i) => 500 + 100 * (i % 2));
  await putSong(page, 'output.raw', songFile(['', '', '', '', '', ''], 40, tones));
  if (rested) await page.evaluate(() => { speaker.suspendAfterMs = 300; });
  await page.keyboard.press('F3');  // the first key starts the sound
  await waitFor(() => page.evaluate(() => speaker.ready), 'the sound');
  const state = () => page.evaluate(() => speaker.context.state);
  if (rested) await waitFor(async () => await state() === 'suspended', 'the sound resting');
  await page.evaluate(() => {
    window.posted = [];
    const post = speaker.node.port.postMessage.bind(speaker.node.port);
    speaker.node.port.postMessage = (event) => {
      window.posted.push(event);
      post(event);
    };
  });
  await page.keyboard.press(' ');
  if (rested) await waitFor(async () => await state() === 'running', 'the sound awake');
  await sleep(40 * count + 1000);
  const posted = await page.evaluate(() => window.posted);
  const starts = posted.filter((event) => event.hz > 0);
  assert.equal(starts.length, count, JSON.stringify(posted.slice(0, 5)));
  return {starts, rate: await page.evaluate(() => speaker.context.sampleRate)};
}

function assertStepsOnTime({starts, rate}) {
  const step = 40 * rate / 1000;  // frames of a step
  const gaps = starts.slice(1).map((event, i) => event.frame - starts[i].frame);
  assert.ok(gaps.every((gap) => gap >= step - 1), `a step shorter than the delay: ${gaps}`);
  const excess = (starts.at(-1).frame - starts[0].frame) / (starts.length - 1) - step;
  assert.ok(excess < 2 * rate / 1000, `each step ${excess / rate * 1000} ms over the delay`);
}

test('a playback\'s steps go to the worklet a delay apart, their lateness never adding up', async () => {
  const browser = await launch();
  try {
    assertStepsOnTime(await playbackToWorklet(await open(browser), 30));
  } finally {
    await browser.close();
  }
});

test('the sound rests after a silence and wakes for the next tone, each step still on time',
     async () => {
  const browser = await launch();
  try {
    const page = await open(browser);
    assertStepsOnTime(await playbackToWorklet(page, 20, true));
    await waitFor(() => page.evaluate(() => speaker.context.state === 'suspended'),
                  'the sound resting again');
  } finally {
    await browser.close();
  }
});
