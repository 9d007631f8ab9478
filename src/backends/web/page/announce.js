// What the program announces, for a screen reader: each sentence a line of a polite live
// region, out of sight but in the accessibility tree. A tone's readout waits for the keys to
// rest: a key on the screen meanwhile, or the next announcement, drops it.
import {canvas} from './screen.js';

// Lines kept, so that a sentence said twice is a new line, and a reader behind still has it.
const KEPT = 8;

const region = document.getElementById('announcements');  // out of sight (page.css)

let readout = null;

function dropReadout() {
  clearTimeout(readout);
  readout = null;
}

function write(text) {
  const line = document.createElement('p');
  line.textContent = text;
  region.append(line);
  while (region.childElementCount > KEPT) region.firstElementChild.remove();
}

export function announce(text, quietMs) {
  dropReadout();
  if (quietMs > 0) {
    readout = setTimeout(() => {
      readout = null;
      write(text);
    }, quietMs);
  } else {
    write(text);
  }
}

canvas.addEventListener('keydown', dropReadout);
