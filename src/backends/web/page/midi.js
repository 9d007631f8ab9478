// The bar's MIDI switch: a MIDI keyboard's channel messages, from every input the browser has
// and every one plugged in later, queued for the program, which takes them when it looks (as
// it takes the keys) and is woken by each. The browser is asked for MIDI only when the user
// turns the switch on; it asks the user in turn.
import {wakeProgram} from './keys.js';
import {say} from './message.js';
import {canvas} from './screen.js';
import {startSound} from './speaker.js';

const NOTE_OFF = 0x80;
const NOTE_ON = 0x90;
const SYSTEM = 0xF0;  // clock, active sensing, system exclusive: not the program's
// The most messages kept for a program that does not take them (a field being edited): the
// oldest go first, so that a key's release is never lost while its strike is kept.
const KEPT = 1024;

// Each message as status | data1 << 8 | data2 << 16 (library.js reads them).
export const midiMessages = [];
const button = document.getElementById('midi');
let access = null;
let on = false;
let asking = false;
// The inputs listened to, by id: each one's name and the keys it holds (channel << 7 | key).
const inputs = new Map();
let shift = false;

// Shift on the computer's keyboard as the page last saw it, wherever the focus is.
export const shiftHeld = () => shift;
for (const kind of ['keydown', 'keyup']) {
  window.addEventListener(kind, (event) => { shift = event.shiftKey; }, true);
}
window.addEventListener('blur', () => { shift = false; });

function queue(status, data1, data2) {
  midiMessages.push(status | data1 << 8 | data2 << 16);
  if (midiMessages.length > KEPT) midiMessages.shift();
  wakeProgram();
}

// An input gone, or the switch turned off: the keys it held let go, so that no tone sounds on.
function letGo(held) {
  for (const key of held) queue(NOTE_OFF | key >> 7, key & 0x7F, 0);
  held.clear();
}

function received(held, [status, data1 = 0, data2 = 0]) {
  if (status < NOTE_OFF || status >= SYSTEM) return;
  const kind = status & 0xF0;
  const key = (status & 0x0F) << 7 | data1;
  if (kind === NOTE_ON && data2 > 0) {
    held.add(key);
  } else if (kind === NOTE_OFF || kind === NOTE_ON) {
    held.delete(key);
  }
  queue(status, data1, data2);
}

function listen(input) {
  if (inputs.has(input.id)) return;
  const held = new Set();
  inputs.set(input.id, {name: input.name, held});
  input.onmidimessage = (event) => {
    if (on) received(held, event.data);
  };
}

function changed({port}) {
  if (!on || port.type !== 'input') return;
  if (port.state === 'connected') {
    listen(port);
    return;
  }
  const input = inputs.get(port.id);
  if (!input) return;  // said already
  inputs.delete(port.id);
  letGo(input.held);
  say(`MIDI: ${input.name} was disconnected`, true);
}

function listening() {
  const names = [...inputs.values()].map(({name}) => name);
  return names.length ? `MIDI on: ${names.join(', ')}` :
    'MIDI on: no input yet, one plugged in plays at once';
}

function refused(error) {
  const why = ['NotAllowedError', 'SecurityError'].includes(error?.name) ?
    'the browser\'s permission was refused' : `${error?.message || error}`;
  return `MIDI stays off: ${why}`;
}

async function turnOn() {
  startSound();  // the click is the gesture a browser wants before it sounds
  if (!navigator.requestMIDIAccess) {
    say('MIDI stays off: this browser has no Web MIDI for this page (it needs https or localhost)',
        true);
    return;
  }
  try {
    access ??= await navigator.requestMIDIAccess();
  } catch (error) {
    say(refused(error), true);
    return;
  }
  on = true;
  button.setAttribute('aria-pressed', 'true');
  access.onstatechange = changed;
  for (const input of access.inputs.values()) {
    if (input.state !== 'disconnected') listen(input);
  }
  say(listening());
}

function turnOff() {
  on = false;
  button.setAttribute('aria-pressed', 'false');
  access.onstatechange = null;
  for (const {held} of inputs.values()) letGo(held);
  inputs.clear();
  for (const input of access.inputs.values()) {
    input.onmidimessage = null;
    input.close?.();
  }
  say('MIDI off');
}

button.addEventListener('click', async () => {
  if (!asking) {
    asking = true;
    await (on ? turnOff() : turnOn());
    asking = false;
  }
  canvas.focus();
});
