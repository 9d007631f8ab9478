// The page around the program: the canvas, the keys, the MIDI keyboard, the speaker, the songs
// in the browser's storage, and the bar under the screen. The program (vrandolk.js) runs its own
// main loop and asks the page for what it needs through Module.page (see library.js).
import {announce} from './announce.js';
import {keyEvents, sleep, sleepForGood} from './keys.js';
import {chosenLanguage} from './language.js';
import {loadAnswered} from './load.js';
import {say} from './message.js';
import {midiMessages, shiftHeld} from './midi.js';
import {canvas, openCanvas, putRows, toggleFullScreen} from './screen.js';
import {closeSound, prepareSound, speaker, tone} from './speaker.js';
import {listSongs, openBar, receivedSong, storeReceived} from './songs.js';
import {finish, flush, flushSoon, keepsWorkingFile, mountFolder} from './storage.js';

const consoleLines = [];
let ended = false;
const ANOTHER_TAB = 'Another tab of Vrandolk keeps the working file: this tab\'s stays in this ' +
                    'tab only, its songs are everyone\'s.';
const TAKEN_OVER = 'The other tab of Vrandolk has let the working file go: this tab keeps it ' +
                   'in the browser now.';

// The page's clock when its document had arrived: the program's start-up banner begins there,
// and its waits pass while the rest of the page loads.
const arrivedMs = performance.getEntriesByType('navigation')[0]?.responseEnd ?? performance.now();

// What the first screen does not need waits for it, so that it shares nothing with the load:
// the sound's module (a key before it fetches that at once) and the offline copy.
function afterFirstScreen() {
  prepareSound();
  if ('serviceWorker' in navigator && location.protocol.startsWith('http')) {
    navigator.serviceWorker.register('sw.js')
      .catch((error) => console.warn('vrandolk: offline', error));
  }
}

const page = {
  arrivedMs,
  keyEvents,
  midiMessages,
  shiftHeld,
  openCanvas() {
    if (!openCanvas()) return false;
    setTimeout(afterFirstScreen);  // once the program has drawn its screen and let the page run
    return true;
  },
  closeCanvas() {},
  toggleFullScreen,
  putRows,
  sleep,
  tone,
  announce,
  flush,
  loadAnswered,
  consoleLine(text, isError) {
    consoleLines.push({text, isError});
    (isError ? console.error : console.log)(text);
  },
  ended(exitCode) {
    ended = true;
    sleepForGood();
    canvas.hidden = true;
    const errors = consoleLines.filter((line) => line.isError).map((line) => line.text);
    const why = exitCode === 0 ? '' : `${errors.filter((line) => line).join('\n')}\n`;
    const kept = keepsWorkingFile() ? '' : `\n${ANOTHER_TAB}`;
    say(`${why}Vrandolk has ended - reload to start again${kept}`, exitCode !== 0);
    closeSound();
    finish();
  },
};

const received = receivedSong();

const Module = {
  page,
  noInitialRun: false,
  preRun: [() => mountFolder(Module, {
    async ready() {
      const language = chosenLanguage();
      if (language) Module._vrandolk_set_language(language === 'en' ? 1 : 0);
      if (!keepsWorkingFile()) say(ANOTHER_TAB);
      storeReceived(await received);
      listSongs();
    },
    changed: listSongs,
    tookOver: () => say(TAKEN_OVER),
  })],
  print: (text) => console.log(text),
  printErr: (text) => console.error(text),
};
// For the page's tests, and whoever looks from the browser's console.
Object.assign(globalThis, {Module, say, speaker});
openBar(Module);

window.addEventListener('pagehide', flushSoon);
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'hidden') flushSoon();
});

// vrandolk.js, a deferred script before this one, has defined the program's factory.
Vrandolk(Module).catch((error) => {
  if (error !== 'unwind' && !ended) say(`Vrandolk stopped: ${error}`, true);
});
