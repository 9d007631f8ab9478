// The page's announcements in headless Chromium: the program's sentences in a polite live
// region, a tone's frequency only once the keys rest, and what a screen reader finds on the page.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {launch, sleep, waitFor} from './browser.mjs';
import {startSite} from './session.mjs';

let site;
before(async () => { site = await startSite(); });
after(() => site.server.close());

// Every line the live region gets from now on, in window.said, and when each key went down.
async function listen(page) {
  await page.evaluate(() => {
    window.said = [];
    window.keyTimes = [];
    document.getElementById('screen').addEventListener('keydown', () => {
      window.keyTimes.push(performance.now());
    });
    new MutationObserver((changes) => {
      for (const change of changes) {
        for (const node of change.addedNodes) window.said.push(node.textContent);
      }
    }).observe(document.getElementById('announcements'), {childList: true});
  });
}

const said = (page) => page.evaluate(() => window.said);

async function lastSaid(page, text, timeoutMs = 5000) {
  await waitFor(async () => (await said(page)).at(-1) === text, `"${text}"`, timeoutMs);
}

// Runs `use` on the page in a browser of its own, once the first pass has said the pitch step
// it shows: the program takes keys from then on.
async function onPage(use) {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.goto(site.url);
    await page.waitForFunction(() => document.getElementById('announcements').textContent ===
                               'Pitch step 1 hertz.', {timeout: 15000});
    await page.focus('#screen');
    await listen(page);
    await use(page);
  } finally {
    await browser.close();
  }
}

const readouts = (lines) => lines.filter((line) => /^\d+ hertz\.$/.test(line));

test('the live region says each change the keys make, and a tone once the keys rest',
     () => onPage(async (page) => {
  await page.keyboard.press('1');
  await lastSaid(page, 'Pitch step 100 hertz.');
  await page.keyboard.press(']');
  await lastSaid(page, 'Delay 110 milliseconds.');
  await page.keyboard.press('F1');
  for (const key of ['s', 'o', 'n', 'g', 'Enter']) await page.keyboard.press(key);
  await lastSaid(page, 'File name: song.');
  assert.equal((await said(page)).at(-2), 'Editing the file name, up to 8 characters; Enter ends.');

  await page.keyboard.press('g');
  await lastSaid(page, '600 hertz.');
  // Letters in a row: only the last one's, after them, but where the machine was too slow to
  // press the next letter within the quiet.
  const rowFrom = (await said(page)).length;
  const firstKey = await page.evaluate(() => window.keyTimes.length);
  for (const key of ['c', 'e', 'd', 'f', 'c']) await page.keyboard.press(key);
  await lastSaid(page, '200 hertz.');
  const times = (await page.evaluate(() => window.keyTimes)).slice(firstKey);
  const slow = times.slice(1).filter((at, i) => at - times[i] > 500).length;
  const row = readouts((await said(page)).slice(rowFrom));
  assert.ok(row.length <= 1 + slow, `${row} after letters in a row, ${slow} of them slow`);

  // A held letter sounds on and on, its repeats the program's own: said when it is let go. A
  // stall of the machine longer than the quiet may let one more through.
  const heldFrom = (await said(page)).length;
  await page.keyboard.down('e');
  await sleep(2000);
  await page.keyboard.up('e');
  await lastSaid(page, '400 hertz.');
  const held = readouts((await said(page)).slice(heldFrom));
  assert.ok(held.length <= 2, `${held.length} readouts of a held key: ${held}`);

  // A key with nothing to say within the quiet drops the readout too. The times are the
  // page's: a machine too slow to press it in time checks nothing.
  await page.evaluate(() => {
    const announce = Module.page.announce;
    Module.page.announce = (text, quietMs) => {
      if (quietMs > 0) window.armedAt = performance.now();
      announce(text, quietMs);
    };
  });
  await page.keyboard.press('g');
  await waitFor(() => page.evaluate(() => window.armedAt !== undefined), 'the readout');
  await page.keyboard.press('.');
  await sleep(1000);
  const {armedAt, keyAt} = await page.evaluate(() => ({armedAt: window.armedAt,
                                                      keyAt: window.keyTimes.at(-1)}));
  if (keyAt > armedAt && keyAt - armedAt < 500) {
    assert.equal((await said(page)).at(-1), '400 hertz.');
  }

  await page.keyboard.press('Escape');
  await lastSaid(page, 'Vrandolk has ended.');
}));

test('a screen reader finds the live region, the screen that takes the keys and named controls',
     () => onPage(async (page) => {
  await page.keyboard.press('5');
  await lastSaid(page, 'Pitch step 500 hertz.');
  const box = await page.$eval('#announcements', (region) => {
    const {width, height} = region.getBoundingClientRect();
    return {width, height};
  });
  assert.ok(box.width <= 1 && box.height <= 1, `the live region shows: ${JSON.stringify(box)}`);

  const session = await page.createCDPSession();
  const {nodes} = await session.send('Accessibility.getFullAXTree');
  const byId = new Map(nodes.map((node) => [node.nodeId, node]));
  const role = (node) => node.role?.value;
  const name = (node) => node.name?.value ?? '';
  const property = (node, key) => node.properties?.find((p) => p.name === key)?.value.value;
  const texts = (node) => [name(node), ...(node.childIds ?? [])
    .flatMap((id) => (byId.has(id) ? texts(byId.get(id)) : []))];

  const region = nodes.find((node) => role(node) === 'log');
  assert.ok(region, 'a log in the tree');
  assert.equal(name(region), 'Announcements');
  assert.equal(property(region, 'live'), 'polite');
  assert.ok(texts(region).includes('Pitch step 500 hertz.'), texts(region).join(' | '));

  const screen = nodes.find((node) => role(node) === 'application');
  assert.ok(screen, 'the screen as an application');
  assert.match(name(screen), /takes the keys/);
  assert.equal(property(screen, 'focusable'), true);

  const controls = nodes.filter((node) => !node.ignored &&
                                  ['button', 'combobox', 'checkbox'].includes(role(node)));
  assert.ok(controls.length >= 6, `${controls.length} controls`);
  const unnamed = controls.filter((node) => !name(node).trim());
  assert.deepEqual(unnamed.map(role), [], 'every control has a name');
}));

test('in the editor the live region says each edit, an undo, and the step once keys rest',
     () => onPage(async (page) => {
  for (const key of ['1', 'Enter', 'b', 'c', 'd', 'Enter']) await page.keyboard.press(key);
  await lastSaid(page, 'Recording ended: 3 tones.');
  await page.keyboard.press('F4');
  await lastSaid(page, 'Step 1: 100 hertz.');
  assert.ok((await said(page)).includes('Editor: 3 steps.'));
  await page.keyboard.press('e');
  await lastSaid(page, 'Step 2: 200 hertz.');
  assert.equal((await said(page)).at(-2), 'Tone 400 hertz set.');
  await page.keyboard.down('Control');
  await page.keyboard.press('z');
  await page.keyboard.up('Control');
  await lastSaid(page, 'Step 1: 100 hertz.');
  assert.equal((await said(page)).at(-2), 'Undone.');
  await page.keyboard.press('F4');
  await lastSaid(page, 'Editor closed.');
}));
