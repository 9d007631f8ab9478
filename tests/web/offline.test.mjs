// The offline cache's service worker as the build writes it (stamp.cmake): its list holds every
// file of the page and its cache's name changes with any one of them, so that what returning
// visitors keep is replaced.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {appendFile, cp, mkdtemp, readFile, readdir, rm, writeFile} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {launch, waitFor} from './browser.mjs';
import {PAGE_DIR, ROOT, open, startSite} from './session.mjs';

const WEB = join(ROOT, 'src', 'backends', 'web');

// What the worker keeps: its cache's name and its list of files.
function offline(sw) {
  const cache = /const CACHE = '([^']*)';/.exec(sw)[1];
  const files = JSON.parse(/const FILES = (\[[^\]]*\]);/.exec(sw)[1].replace(/'/g, '"'));
  return {cache, files};
}

// The build's last step on a copy of the page's folder: the worker it writes there.
async function stamp(folder) {
  execFileSync('cmake', [`-DIN=${join(WEB, 'page', 'sw.js')}`, `-DPAGE=${folder}`,
                         '-P', join(WEB, 'stamp.cmake')]);
  return offline(await readFile(join(folder, 'sw.js'), 'utf8'));
}

let copy;
before(async () => {
  copy = await mkdtemp(join(tmpdir(), 'vrandolk-offline-'));
  await cp(PAGE_DIR, copy, {recursive: true});
});
after(() => rm(copy, {recursive: true, force: true}));

test('the built worker lists every file of the page, as the build\'s last step writes it now',
     async () => {
  const built = await readFile(join(PAGE_DIR, 'sw.js'), 'utf8');
  const names = (await readdir(PAGE_DIR)).filter((name) => name !== 'sw.js').sort();
  assert.deepEqual(offline(built).files, ['./', ...names]);
  await stamp(copy);
  assert.equal(await readFile(join(copy, 'sw.js'), 'utf8'), built,
               'the page changed since its worker was written');
});

test('a change to any one file of the page, or one more file, makes a new cache', async () => {
  const first = await stamp(copy);
  const names = new Map([[first.cache, 'the page as built']]);
  for (const name of first.files.filter((file) => file !== './')) {
    const path = join(copy, name);
    const bytes = await readFile(path);
    await appendFile(path, ' ');
    const changed = await stamp(copy);
    assert.ok(!names.has(changed.cache), `${name} changed: ${changed.cache}, as ${names.get(changed.cache)}`);
    names.set(changed.cache, name);
    await writeFile(path, bytes);
  }
  assert.equal((await stamp(copy)).cache, first.cache, 'the page as built again');
  await writeFile(join(copy, 'extra.js'), '');
  const more = await stamp(copy);
  assert.ok(more.files.includes('extra.js'));
  assert.ok(!names.has(more.cache), 'a file more');
  await rm(join(copy, 'extra.js'));
});

test('every file the page loads, its sound\'s and its icons\' too, is in the worker\'s list',
     async () => {
  const {files} = offline(await readFile(join(PAGE_DIR, 'sw.js'), 'utf8'));
  const site = await startSite();
  const browser = await launch();
  try {
    // As the server sees them: the worklet's module is no request of the tab's.
    const loaded = new Set();
    site.server.on('request', (request) => {
      loaded.add(new URL(request.url, site.url).pathname.slice(1) || './');
    });
    const page = await open(browser, site.url);
    await page.keyboard.press('5');
    await waitFor(() => page.evaluate(() => speaker.ready), 'the sound');
    await page.evaluate(async () => {
      const manifest = await (await fetch('manifest.webmanifest')).json();
      await Promise.all(manifest.icons.map((icon) => fetch(icon.src)));
    });
    loaded.delete('sw.js');
    for (const name of loaded) assert.ok(files.includes(name), `${name} is not kept offline`);
    assert.ok(loaded.has('worklet.js') && loaded.has('synth.wasm'), [...loaded].join());
  } finally {
    await browser.close();
    site.server.close();
  }
});
