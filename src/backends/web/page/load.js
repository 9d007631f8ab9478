// The bar's Load: a command of the program's, run at its next look at the keys. Idle, it loads
// the song as F1 with the song's name and then F3 would; recording, playing or editing a field,
// it says why not and changes nothing.
import {programEnded, wakeProgram} from './keys.js';
import {say, saying} from './message.js';
import {canvas} from './screen.js';

// The program's answers (web_main.cpp): the song loads now, or why it does not.
const LOADS = 0;
const WHY_NOT = ['', 'Vrandolk is recording (Enter ends the recording)',
                 'Vrandolk is playing (Space stops it)', 'a field is being edited (Enter ends it)',
                 'a song\'s name is up to 8 letters or digits'];
let asked = null;  // the Load the program has not answered yet: the song, and what stores it
let refused = null;  // the last refusal said, taken back by a load

// Asks the program of `Module` to load the song `name` (NAME.raw); `store`, where given, puts
// the song in the browser first, once the program takes the Load.
export function loadSong(Module, name, store = null) {
  canvas.focus();
  if (programEnded()) {
    say(`${name} was not loaded: Vrandolk has ended - reload to start again`, true);
    return;
  }
  asked = {name, store};
  const stem = name.replace(/\.raw$/, '');
  const size = stem.length + 1;  // letters and digits, a byte each, and the NUL
  const at = Module._malloc(size);
  Module.stringToUTF8(stem, at, size);
  Module._vrandolk_load_song(at);
  Module._free(at);
  wakeProgram();
}

// The program's answer to the last Load, given as it runs it.
export function loadAnswered(answer) {
  const load = asked;
  asked = null;
  if (!load) return;
  if (answer === LOADS) {
    load.store?.();
    if (refused && saying() === refused) say('');
    return;
  }
  refused = `${load.name} was not loaded: ${WHY_NOT[answer]}`;
  say(refused, true);
}
