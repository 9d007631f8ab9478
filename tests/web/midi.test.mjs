// The bar's MIDI switch, over a fake Web MIDI put in before the page's scripts: the browser is
// asked only when the switch is turned on, a key struck sounds until it is let go, system
// messages never reach the program, Shift on the computer's keyboard goes with each message to
// the song editor, and an input that goes away, a refusal or a browser without MIDI is said.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {launch, waitFor} from './browser.mjs';
import {isError, message, startScreen, startSite, type, working} from './session.mjs';

let site;
before(async () => { site = await startSite(); });
after(() => site.server.close());

const NOTE_ON = 0x90;
const NOTE_OFF = 0x80;
const A4 = 69;  // 440 Hz

// A MIDIAccess with one input, 'keys' named "Keys", that gives itself (`answer` 'grant'),
// refuses ('refuse'), or is not there at all ('none'). window.midi plays the user's side.
function fakeMidi(answer) {
  const inputs = new Map();
  const access = {inputs, outputs: new Map(), sysexEnabled: false, onstatechange: null};
  const port = (id, name) => ({id, name, type: 'input', state: 'connected', connection: 'closed',
                               onmidimessage: null, close() {}});
  window.midi = {
    asked: 0,
    plug(id, name) {
      inputs.set(id, port(id, name));
      access.onstatechange?.({port: inputs.get(id)});
    },
    unplug(id) {
      inputs.get(id).state = 'disconnected';
      access.onstatechange?.({port: inputs.get(id)});
    },
    send(id, bytes) { inputs.get(id).onmidimessage?.({data: new Uint8Array(bytes)}); },
  };
  window.midi.plug('keys', 'Keys');
  if (answer === 'none') {
    delete Navigator.prototype.requestMIDIAccess;
    return;
  }
  Navigator.prototype.requestMIDIAccess = () => {
    ++window.midi.asked;
    return answer === 'grant' ? Promise.resolve(access) :
      Promise.reject(new DOMException('Permission denied', 'NotAllowedError'));
  };
}

async function withPage(answer, run) {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 1000, height: 700});
    await page.evaluateOnNewDocument(fakeMidi, answer);
    await page.goto(site.url);
    await startScreen(page);
    await page.focus('#screen');
    await run(page);
  } finally {
    await browser.close();
  }
}

const send = (page, id, ...bytes) => page.evaluate((id, bytes) => midi.send(id, bytes), id,
                                                    bytes);
const pressed = (page) => page.$eval('#midi', (button) => button.getAttribute('aria-pressed'));

// The switch turned on; from then on the tones the worklet is told are window.posted, and the
// messages the program reads window.read.
async function turnOn(page) {
  await page.click('#midi');
  await waitFor(async () => await pressed(page) === 'true', 'the switch on');
  await waitFor(() => page.evaluate(() => speaker.ready), 'the sound');
  await page.evaluate(() => {
    window.posted = [];
    const post = speaker.node.port.postMessage.bind(speaker.node.port);
    speaker.node.port.postMessage = (event) => {
      window.posted.push(event.hz);
      post(event);
    };
    window.read = [];
    const queue = Module.page.midiMessages;
    const take = queue.shift.bind(queue);
    queue.shift = () => {
      window.read.push(take());
      return window.read.at(-1);
    };
  });
}

const packed = (status, data1, data2 = 0) => status | data1 << 8 | data2 << 16;
const reads = (page, what) => waitFor(() => page.evaluate((what) => window.read.includes(what) &&
                                                          window.read, what), `reading ${what}`);

// The last tone the worklet was told: near `hz`, or 0 for silence.
async function sounds(page, hz, what) {
  await waitFor(async () => {
    const last = (await page.evaluate(() => window.posted)).at(-1);
    return hz === 0 ? last === 0 : Math.abs(last - hz) < hz * 0.01;
  }, what);
}

test('MIDI is asked for once, at the switch; a key struck sounds until it is let go', () =>
  withPage('grant', async (page) => {
    await type(page, ['5', 'g']);
    await send(page, 'keys', NOTE_ON, A4, 100);
    assert.equal(await page.evaluate(() => midi.asked), 0, 'asked before the switch');
    assert.equal(await pressed(page), 'false');

    await turnOn(page);
    assert.equal(await page.evaluate(() => midi.asked), 1);
    assert.equal(await message(page), 'MIDI on: Keys');
    await send(page, 'keys', NOTE_ON, A4, 100);
    await sounds(page, 440, 'the tone of A4');
    await send(page, 'keys', NOTE_OFF, A4, 0);
    await sounds(page, 0, 'silence once A4 is let go');

    // Off, a key held is let go, and the input's messages go nowhere.
    await send(page, 'keys', NOTE_ON, A4, 100);
    await sounds(page, 440, 'A4 again');
    await page.click('#midi');
    await sounds(page, 0, 'silence once the switch is off');
    assert.equal(await pressed(page), 'false');
    await page.evaluate(() => { window.read = []; });
    await send(page, 'keys', NOTE_ON, A4, 100);
    await page.click('#midi');
    await send(page, 'keys', NOTE_ON, A4 + 12, 100);
    assert.deepEqual(await reads(page, packed(NOTE_ON, A4 + 12, 100)),
                     [packed(NOTE_ON, A4 + 12, 100)], 'a message queued with the switch off');
    assert.equal(await page.evaluate(() => midi.asked), 1, 'asked again');
  }));

test('only channel messages reach the program, whole, without a key to wake it', () =>
  withPage('grant', async (page) => {
    await turnOn(page);
    await page.evaluate(() => {
      for (const bytes of [[0xF8], [0xFE], [0xF0, 0x7E, 0x01, 0xF7], [0xC3, 5], [0x91, 60, 1]]) {
        midi.send('keys', bytes);
      }
    });
    assert.deepEqual(await reads(page, packed(0x91, 60, 1)),
                     [packed(0xC3, 5), packed(0x91, 60, 1)]);
  }));

test('in the song editor a key struck sets the step, and with Shift held inserts one', () =>
  withPage('grant', async (page) => {
    await type(page, ['1', 'Enter', 'b', 'c', 'd', 'Enter']);
    await waitFor(async () => (await working(page)).length > 0, 'the recording');
    const steps = async () => (await working(page)).toString('latin1').trim().split('\r\n')
      .length - 7;
    await waitFor(async () => await steps() === 3, 'three steps');
    await turnOn(page);
    await type(page, ['F4']);
    const before = (await working(page)).toString('latin1');
    await send(page, 'keys', NOTE_ON, A4, 100);
    await send(page, 'keys', NOTE_OFF, A4, 0);
    await waitFor(async () => (await working(page)).toString('latin1') !== before, 'a step set');
    assert.equal(await steps(), 3);
    await page.keyboard.down('Shift');
    await send(page, 'keys', NOTE_ON, A4 + 3, 100);
    await send(page, 'keys', NOTE_OFF, A4 + 3, 0);
    await page.keyboard.up('Shift');
    await waitFor(async () => await steps() === 4, 'a step inserted');
  }));

test('an input unplugged is said once and lets its key go; one plugged in later plays', () =>
  withPage('grant', async (page) => {
    await turnOn(page);
    await page.evaluate(() => midi.plug('later', 'Later keys'));
    await send(page, 'later', NOTE_ON, A4, 100);
    await sounds(page, 440, 'the later input\'s A4');
    await page.evaluate(() => midi.unplug('later'));
    await sounds(page, 0, 'silence once its input is gone');
    assert.equal(await message(page), 'MIDI: Later keys was disconnected');
    assert.equal(await isError(page), true);
    await page.evaluate(() => {
      say('');
      midi.unplug('later');  // the browser tells of a port's change more than once
    });
    assert.equal(await message(page), '');
    await send(page, 'keys', NOTE_ON, A4 + 12, 100);  // the other input plays on
    await sounds(page, 880, 'A5 on the input left');
  }));

for (const {answer, what, says} of [
  {answer: 'refuse', what: 'refuses it',
   says: 'MIDI stays off: the browser\'s permission was refused'},
  {answer: 'none', what: 'has no MIDI',
   says: 'MIDI stays off: this browser has no Web MIDI for this page (it needs https or ' +
         'localhost)'},
]) {
  test(`a browser that ${what} says so and leaves the switch off`, () =>
    withPage(answer, async (page) => {
      await page.click('#midi');
      await waitFor(() => message(page), 'the message');
      assert.equal(await message(page), says);
      assert.equal(await isError(page), true);
      assert.equal(await pressed(page), 'false');
      assert.equal(await page.evaluate(() => midi.asked), answer === 'refuse' ? 1 : 0);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'screen',
                   'the keys are the program\'s again');
    }));
}
