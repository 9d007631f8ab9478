// The page's Content-Security-Policy, from its meta tag alone (the tests' server sends none):
// a round of use breaks none of it, and what it forbids does not run.
import assert from 'node:assert/strict';
import {mkdtemp, rm} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {launch, sleep, waitFor} from './browser.mjs';
import {violations} from './policy.mjs';
import {downloadAs, downloads, nameSong, putSong, shareLink, songFile, startScreen,
        startSite} from './session.mjs';

let site;
let other;  // another origin, whose scripts the page may not run
before(async () => {
  site = await startSite();
  other = await startSite();
});
after(() => {
  site.server.close();
  other.server.close();
});

const SONG = songFile(['', 'Tune', '', '', '', ''], 100, [440, 0, 880]);

test('a round of use breaks nothing of the policy: keys, a tone, downloads, a link', async () => {
  const browser = await launch();
  const folder = await mkdtemp(join(tmpdir(), 'vrandolk-policy-'));
  try {
    const page = await browser.newPage();
    const seen = await violations(page);
    await page.goto(site.url);
    await startScreen(page);
    const take = await downloads(page, folder);
    await page.focus('#screen');
    await page.keyboard.press('5');
    await waitFor(() => page.evaluate(() => speaker.ready), 'the sound');
    await page.evaluate(() => {
      window.tones = 0;
      const post = speaker.node.port.postMessage.bind(speaker.node.port);
      speaker.node.port.postMessage = (event) => {
        window.tones += 1;
        post(event);
      };
    });
    await page.keyboard.press('g');
    await waitFor(() => page.evaluate(() => window.tones > 0), 'a tone');
    await putSong(page, 'tune.raw', SONG);
    await nameSong(page, 'tune');
    await sleep(300);
    for (const format of ['raw', 'wav']) {
      await downloadAs(page, format);
      await take(`tune.${format}`);
    }
    await shareLink(page);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await sleep(300);
    assert.deepEqual(seen, []);
  } finally {
    await browser.close();
    await rm(folder, {recursive: true, force: true});
  }
});

test('what the policy forbids does not run, and says so', async () => {
  const injections = [
    {what: 'an inline script', run: () => {
      const script = document.createElement('script');
      script.textContent = 'window.ran = true;';
      document.body.append(script);
    }},
    {what: 'an event handler in markup', run: () => {
      document.body.insertAdjacentHTML('beforeend', '<img src="nothing.png" onerror="window.ran = true">');
    }},
    {what: 'a javascript: link', run: () => {
      const link = document.createElement('a');
      link.href = 'javascript:window.ran = true';
      document.body.append(link);
      link.click();
    }},
    // In a task of the page's own: what the driver evaluates may make code of strings.
    {what: 'eval', run: () => {
      setTimeout(() => { try { eval('window.ran = true'); } catch {} }, 0);
    }},
    {what: 'new Function', run: () => {
      setTimeout(() => { try { new Function('window.ran = true')(); } catch {} }, 0);
    }},
    {what: 'a string for setTimeout', run: () => { setTimeout('window.ran = true', 0); }},
    {what: 'a script of another origin', run: (otherUrl) => {
      const script = document.createElement('script');
      script.src = `${otherUrl}vrandolk.js`;
      script.onload = () => { window.ran = true; };
      document.body.append(script);
    }},
    {what: 'a plug-in object', run: () => {
      const object = document.createElement('object');
      object.data = 'vrandolk.svg';
      object.onload = () => { window.ran = true; };
      document.body.append(object);
    }},
    {what: 'a base for the page\'s addresses', run: (otherUrl) => {
      const base = document.createElement('base');
      base.href = otherUrl;
      document.head.append(base);
      if (new URL('x', document.baseURI).origin !== location.origin) window.ran = true;
    }},
  ];
  const browser = await launch();
  try {
    for (const {what, run} of injections) {
      const page = await browser.newPage();
      const seen = await violations(page);
      await page.goto(site.url);
      await startScreen(page);
      await page.evaluate(run, other.url);
      await sleep(300);
      assert.equal(await page.evaluate(() => window.ran), undefined, `${what} ran`);
      assert.ok(seen.length > 0, `no violation was told for ${what}`);
      await page.close();
    }
  } finally {
    await browser.close();
  }
});
