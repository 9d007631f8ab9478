// The page around the program: the canvas, the keys, the speaker, the songs in the browser's
// storage, and the bar under the screen. The program (vrandolk.js) runs its own main loop and
// asks the page for what it needs through Module.page (see library.js).
import {announce} from './announce.js';
import {keyEvents, sleep, sleepForGood} from './keys.js';
import {say} from './message.js';
import {canvas, openCanvas, putRows, toggleFullScreen} from './screen.js';
import {closeSound, speaker, tone} from './speaker.js';
import {listSongs, openBar, receivedSong, storeReceived} from './songs.js';
import {flush, flushSoon, keepsWorkingFile, mountFolder} from './storage.js';

// The screen's language as the bar last chose it, or null: then the screen is Czech and the
// announcements English, as ever. A change starts the page again in it, its songs and working
// file kept.
const LANGUAGE = 'vrandolk-language';
function chosenLanguage() {
  try {
    const chosen = localStorage.getItem(LANGUAGE);
    return chosen === 'en' || chosen === 'cs' ? chosen : null;
  } catch {
    return null;  // no storage for it: the default
  }
}
const languageChoice = document.getElementById('language');
languageChoice.value = chosenLanguage() ?? 'cs';
languageChoice.addEventListener('change', () => {
  try {
    localStorage.setItem(LANGUAGE, languageChoice.value);
  } catch {
    say('This browser keeps no choice of language.', true);
    return;
  }
  flushSoon();
  location.reload();
});

const consoleLines = [];
let ended = false;
const ANOTHER_TAB = 'Another tab of Vrandolk keeps the working file: this tab\'s stays in this ' +
                    'tab only, its songs are everyone\'s.';

const page = {
  keyEvents,
  openCanvas,
  closeCanvas() {},
  toggleFullScreen,
  putRows,
  sleep,
  tone,
  announce,
  flush,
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
    flushSoon();
  },
};

const received = receivedSong();

const Module = {
  page,
  noInitialRun: false,
  preRun: [() => mountFolder(Module, async () => {
    const language = chosenLanguage();
    if (language) Module._vrandolk_set_language(language === 'en' ? 1 : 0);
    if (!keepsWorkingFile()) say(ANOTHER_TAB);
    storeReceived(await received);
    listSongs();
  }, listSongs)],
  print: (text) => console.log(text),
  printErr: (text) => console.error(text),
};
// For the page's tests, and whoever looks from the browser's console.
Object.assign(globalThis, {Module, say, speaker});
openBar(Module);

window.addEventListener('pagehide', flushSoon);

if ('serviceWorker' in navigator && location.protocol.startsWith('http')) {
  navigator.serviceWorker.register('sw.js').catch((error) => console.warn('vrandolk: offline', error));
}

// vrandolk.js, a deferred script before this one, has defined the program's factory.
Vrandolk(Module).catch((error) => {
  if (error !== 'unwind' && !ended) say(`Vrandolk stopped: ${error}`, true);
});
