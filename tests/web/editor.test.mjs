// The song editor in the page, the same program's: F4 opens it, keys with Shift and Ctrl edit,
// each edit is in the working file at once and in the browser as it is for a recording, Ctrl+Z
// takes one back, and Esc leaves the editor without ending the program.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {launch, waitFor} from './browser.mjs';
import {kept, open, songFile, startSite, type, working} from './session.mjs';

let site;
before(async () => { site = await startSite(); });
after(() => site.server.close());

const song = (tones) => Buffer.from(songFile(['', '', '', '', '', ''], 100, tones));

async function waitForWorking(page, tones) {
  const expected = song(tones);
  await waitFor(async () => (await working(page)).equals(expected),
                `the working file of ${tones.join(' ')}`);
}

async function chord(page, modifiers, key) {
  for (const modifier of modifiers) await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  for (const modifier of [...modifiers].reverse()) await page.keyboard.up(modifier);
}

test('the editor edits the working file at every key, and Esc only leaves it', async () => {
  const browser = await launch();
  try {
    const page = await open(browser, site.url);
    await type(page, ['1', 'Enter', 'b', 'c', 'd', 'Enter']);
    await waitForWorking(page, [100, 200, 300]);
    await type(page, ['F4', 'ArrowDown', 'e']);
    await waitForWorking(page, [100, 400, 300]);
    await chord(page, ['Shift'], 'ArrowDown');
    await chord(page, ['Control'], 'ArrowUp');
    await waitForWorking(page, [100, 400, 318]);
    await chord(page, ['Control'], 'z');
    await waitForWorking(page, [100, 400, 300]);
    await waitFor(async () => Buffer.from((await kept(page))['vrandolk.tmp'] ?? []).equals(
      song([100, 400, 300])), 'the edit in the browser');
    await type(page, ['Escape']);
    await chord(page, ['Control'], 'z');  // the main screen's: the visit taken back
    await waitForWorking(page, [100, 200, 300]);
    const ended = await page.evaluate(() => document.body.textContent.includes('has ended'));
    assert.equal(ended, false, 'Esc in the editor ends nothing');
  } finally {
    await browser.close();
  }
});
