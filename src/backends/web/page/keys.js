// The keys: queued for the program, which takes them when it looks, and the program's sleeps,
// which a key ends.
import {canvas} from './screen.js';
import {startSound} from './speaker.js';

export const keyEvents = [];
let wake = null;
let asleepForGood = false;

// The program, asleep, looks at once at what the page has for it.
export function wakeProgram() {
  if (wake && !asleepForGood) {
    const resume = wake;
    wake = null;
    resume();
  }
}

function queueKey(kind, event) {
  const flags = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
                (event.repeat ? 8 : 0);
  keyEvents.push({kind, flags, place: event.code || '', meaning: event.key || ''});
  wakeProgram();
}

// F6, which in the program only silences the speaker, moves between the screen and the bar
// (the message line's Load with it), as it moves between a browser's panes.
const PANE_KEY = 'F6';

canvas.addEventListener('keydown', (event) => {
  event.preventDefault();  // every key is the program's while the screen has the focus
  if (event.key === PANE_KEY) {
    document.querySelector('#bar button').focus();
    return;
  }
  startSound();
  queueKey(1, event);
});
for (const pane of ['bar', 'message']) {
  document.getElementById(pane).addEventListener('keydown', (event) => {
    if (event.key !== PANE_KEY) return;
    event.preventDefault();
    canvas.focus();
  });
}
canvas.addEventListener('keyup', (event) => {
  event.preventDefault();
  if (event.key !== PANE_KEY) queueKey(2, event);
});
canvas.addEventListener('blur', () => {
  keyEvents.push({kind: 3, flags: 0, place: '', meaning: ''});
  wakeProgram();
});
canvas.addEventListener('mousedown', () => canvas.focus());

export function sleep(ms, resume) {
  if (asleepForGood) return;
  const timer = setTimeout(() => {
    wake = null;
    resume();
  }, ms);
  wake = () => {
    clearTimeout(timer);
    resume();
  };
}

// The program has ended: nothing wakes it again.
export function sleepForGood() { asleepForGood = true; }
export const programEnded = () => asleepForGood;
