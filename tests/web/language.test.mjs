// The bar's choice of the screen's language: the page starts again in it once it is chosen
// (a pick, Enter or leaving the list), never at each arrow key that moves through the list,
// and the browser keeps it.
import assert from 'node:assert/strict';
import {readFile} from 'node:fs/promises';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {differences, launch, readGolden, screen, sleep, waitFor} from './browser.mjs';
import {GOLDEN_DIR, open as openPage, startSite} from './session.mjs';

let site;
before(async () => { site = await startSite(); });
after(() => site.server.close());

const open = (browser, url = site.url) => openPage(browser, url);
const golden = async (name) => readGolden(await readFile(join(GOLDEN_DIR, name)));

test('the bar\'s language shows the screen in English, and the browser keeps the choice', async () => {
  const browser = await launch();
  try {
    const page = await open(browser);
    const czech = await golden('first_pass.png');
    const english = await golden('first_pass_english.png');
    await waitFor(async () => differences(await screen(page), czech) === 0, 'the Czech screen');
    await Promise.all([page.waitForNavigation(), page.select('#language', 'en')]);
    await waitFor(async () => differences(await screen(page), english) === 0, 'the English screen');
    await page.reload();
    await waitFor(async () => differences(await screen(page), english) === 0, 'English again');
    assert.equal(await page.$eval('#language', (choice) => choice.value), 'en');
    await Promise.all([page.waitForNavigation(), page.select('#language', 'cs')]);
    await waitFor(async () => differences(await screen(page), czech) === 0, 'Czech again');
    // Chosen, Czech also says its announcements in Czech; by default they are English.
    await page.waitForFunction(() => document.getElementById('announcements').textContent ===
                               'Vyska tonu 1 hertzu.', {timeout: 15000});
  } finally {
    await browser.close();
  }
});

test('keys on the language list start the page again only on a choice', async () => {
  // The keys pressed on the list, the language the page then runs in (null: it was not started
  // again), and the one the list shows.
  const cases = [
    {keys: ['ArrowDown'], runs: null, shows: 'en'},
    {keys: ['ArrowDown', 'ArrowUp', 'Tab'], runs: null, shows: 'cs'},
    {keys: ['ArrowDown', 'Escape', 'Tab'], runs: null, shows: 'cs'},
    {keys: ['ArrowDown', 'Enter'], runs: 'en', shows: 'en'},
    {keys: ['ArrowDown', 'Tab'], runs: 'en', shows: 'en'},
  ];
  const english = await golden('first_pass_english.png');
  for (const {keys, runs, shows} of cases) {
    const browser = await launch();
    try {
      const page = await open(browser);
      await page.evaluate(() => { window.notStartedAgain = true; });
      await page.focus('#language');
      const pressed = keys.join(', ');
      const press = async () => { for (const key of keys) await page.keyboard.press(key); };
      if (runs) {
        await Promise.all([page.waitForNavigation(), press()]);
        await waitFor(async () => differences(await screen(page), english) === 0, pressed);
      } else {
        await press();
        await sleep(1000);  // a restart would have come at once
        assert.equal(await page.evaluate(() => window.notStartedAgain), true, pressed);
      }
      assert.equal(await page.$eval('#language', (choice) => choice.value), shows, pressed);
    } finally {
      await browser.close();
    }
  }
});
