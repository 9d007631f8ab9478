// The screen in windows of every size and display scaling: the largest whole number of device
// pixels a program pixel that fits beside the bar and the message line, each program pixel as
// wide as the next on the real screenshot; smaller than the program's 640x480 only where that
// cannot fit; the bar and the message line always in the window.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';
import {inflateSync} from 'node:zlib';

import {HEIGHT, PALETTE, WIDTH, launch, screen, sleep, waitFor} from './browser.mjs';
import {alt, open, startScreen, startSite} from './session.mjs';

let site;
before(async () => { site = await startSite(); });
after(() => site.server.close());

// An 8-bit RGB or RGBA PNG, as Chromium's screenshots are: its pixels, [r, g, b] by x and y.
function decodePng(bytes) {
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const packed = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const kind = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') [width, height, channels] = [body.readUInt32BE(0), body.readUInt32BE(4),
                                                      {2: 3, 6: 4}[body[9]]];
    if (kind === 'IDAT') packed.push(body);
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(packed));
  const stride = width * channels;
  const out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let i = 0; i < stride; ++i) {
      const left = i >= channels ? out[y * stride + i - channels] : 0;
      const up = y > 0 ? out[(y - 1) * stride + i] : 0;
      const corner = i >= channels && y > 0 ? out[(y - 1) * stride + i - channels] : 0;
      const guess = left + up - corner;
      const [a, b, c] = [Math.abs(guess - left), Math.abs(guess - up), Math.abs(guess - corner)];
      const paeth = a <= b && a <= c ? left : b <= c ? up : corner;
      const predicted = [0, left, up, (left + up) >> 1, paeth][filter];
      out[y * stride + i] = (raw[y * (stride + 1) + 1 + i] + predicted) & 0xFF;
    }
  }
  return {width, height, at: (x, y) => [...out.subarray((y * width + x) * channels,
                                                       (y * width + x) * channels + 3)]};
}

// Where the canvas, the bar and the message line are, in CSS pixels, the canvas's own pixels
// and the window's size.
const layout = (page) => page.evaluate(() => {
  const box = (id) => {
    const {left, top, right, bottom} = document.getElementById(id).getBoundingClientRect();
    return {left, top, right, bottom};
  };
  const canvas = document.getElementById('screen');
  return {screen: box('screen'), bar: box('bar'), message: box('message'),
          pixels: {width: canvas.width, height: canvas.height},
          width: innerWidth, height: innerHeight, ratio: devicePixelRatio};
});

// innerWidth and innerHeight are whole CSS pixels, a window's size at a display scaling need not be.
const inside = (box, {width, height}) => box.left >= -1 && box.top >= -1 &&
                                          box.right <= width + 1 && box.bottom <= height + 1;

// The screenshot's pixels of the program's picture, centred on the canvas: each program pixel a
// square of `scale` device pixels, all of one colour, the program's.
async function checkPixels(page, where, scale, what) {
  const shot = decodePng(await page.screenshot({type: 'png'}));
  const left = Math.round(where.screen.left * where.ratio) +
               Math.floor((where.pixels.width - WIDTH * scale) / 2);
  const top = Math.round(where.screen.top * where.ratio) +
              Math.floor((where.pixels.height - HEIGHT * scale) / 2);
  const program = await screen(page);
  let wrong = 0;
  let first = '';
  for (let y = 0; y < HEIGHT * scale; ++y) {
    for (let x = 0; x < WIDTH * scale; ++x) {
      const expected = PALETTE[program[Math.floor(y / scale) * WIDTH + Math.floor(x / scale)]];
      const got = shot.at(left + x, top + y);
      if (got.some((value, i) => value !== expected[i])) {
        wrong += 1;
        first ||= `device pixel ${x},${y} is ${got}, not ${expected}`;
      }
    }
  }
  assert.equal(wrong, 0, `${what}: ${wrong} device pixels wrong, first ${first}`);
}

// The viewport, its device pixels to a CSS pixel, and how many device pixels a program pixel
// takes there (null: fewer than one, the picture smaller than 640x480).
const WINDOWS = [
  {width: 1000, height: 700, ratio: 1, scale: 1},
  {width: 660, height: 560, ratio: 1, scale: 1},
  {width: 1920, height: 1080, ratio: 1, scale: 2},
  {width: 1536, height: 864, ratio: 1.25, scale: 2},
  {width: 1280, height: 720, ratio: 1.5, scale: 2},
  {width: 1280, height: 800, ratio: 2, scale: 3},
  {width: 853, height: 480, ratio: 2.25, scale: 2},
  {width: 700, height: 560, ratio: 1.75, scale: 1},
  {width: 500, height: 400, ratio: 1, scale: null},
  {width: 320, height: 240, ratio: 1, scale: null},
  {width: 500, height: 400, ratio: 1.5, scale: 1},
];

// A browser whose display has `ratio` device pixels to a CSS pixel, as a display's scaling sets
// it (an emulated ratio scales the page's pixels after it drew them, as no display does).
async function display(ratio) {
  const browser = await launch({args: [`--force-device-scale-factor=${ratio}`]});
  const page = await browser.newPage();
  const resize = ({width, height}) => page.setViewport({width, height, deviceScaleFactor: 0});
  return {browser, page, resize};
}

test('the screen takes the largest whole multiple of device pixels that fits, the bar in view',
     async () => {
  for (const ratio of new Set(WINDOWS.map((window) => window.ratio))) {
    const {browser, page, resize} = await display(ratio);
    try {
      await page.goto(site.url);
      await startScreen(page);
      for (const window of WINDOWS.filter((window) => window.ratio === ratio)) {
        const what = `${window.width}x${window.height} at ${ratio}`;
        await resize(window);
        await sleep(200);
        const where = await layout(page);
        assert.equal(where.ratio, ratio);
        for (const part of ['screen', 'bar', 'message']) {
          assert.ok(inside(where[part], where), `${what}: the ${part} is out of the window`);
        }
        // The canvas has a pixel for each device pixel it covers.
        const across = (where.screen.right - where.screen.left) * ratio;
        const down = (where.screen.bottom - where.screen.top) * ratio;
        assert.ok(Math.abs(where.pixels.width - across) <= 1 &&
                  Math.abs(where.pixels.height - down) <= 1,
                  `${what}: a canvas of ${where.pixels.width}x${where.pixels.height} on ` +
                  `${across}x${down} device pixels`);
        const fits = Math.min(where.pixels.width / WIDTH, where.pixels.height / HEIGHT);
        if (window.scale === null) {
          assert.ok(fits < 1, `${what}: ${where.pixels.width}x${where.pixels.height}`);
          continue;
        }
        assert.equal(Math.floor(fits), window.scale, `${what}: room for ${fits}`);
        await checkPixels(page, where, window.scale, what);
      }
    } finally {
      await browser.close();
    }
  }
});

test('a message of many lines leaves room by a smaller screen, which grows back', async () => {
  const browser = await launch();
  try {
    const page = await open(browser, site.url);
    const whole = async () => {
      const {pixels} = await layout(page);
      return pixels.width >= WIDTH && pixels.height >= HEIGHT;
    };
    assert.ok(await whole());
    await page.evaluate(() => say(Array(12).fill('a line of the message').join('\n')));
    await waitFor(async () => !await whole(), 'a smaller screen');
    const where = await layout(page);
    assert.ok(inside(where.message, where), 'the message is out of the window');
    await page.evaluate(() => say(''));
    await waitFor(whole, 'the screen whole again');
  } finally {
    await browser.close();
  }
});

test('in full screen the screen alone fills it, at the largest whole multiple', async () => {
  // 1920x1080 device pixels at a scaling of 2.25: the bar would leave room for 2, and so
  // does the full screen, whose 1080 rows take no 3.
  const {browser, page, resize} = await display(2.25);
  try {
    await resize({width: 853, height: 480});
    await page.goto(site.url);
    await startScreen(page);
    await page.focus('#screen');
    await alt(page, 'Enter');
    await waitFor(() => page.evaluate(() => document.fullscreenElement !== null), 'full screen');
    await sleep(200);
    const where = await layout(page);
    assert.equal(await page.$eval('#bar', (bar) => bar.offsetHeight), 0, 'the bar shows');
    assert.ok(inside(where.screen, where), JSON.stringify(where));
    await checkPixels(page, where, 2, 'full screen');
    await alt(page, 'Enter');
    await waitFor(() => page.evaluate(() => document.fullscreenElement === null), 'no full screen');
    assert.ok(await page.$eval('#bar', (bar) => bar.offsetHeight) > 0, 'the bar is gone');
  } finally {
    await browser.close();
  }
});
