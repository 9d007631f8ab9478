// The bar under the screen: the songs of this browser (load, delete), uploads and downloads,
// and songs shared as links.
import {DEMO_SONGS} from './demo-songs.js';
import {DOWNLOAD_FORMATS, MELODY_EXTENSIONS} from './format-lists.js';
import {loadSong} from './load.js';
import {say} from './message.js';
import {canvas} from './screen.js';
import {WORKING_FILE, exists, fileNames, readFile, removeFile, writeFile} from './storage.js';

// The most a song file may hold as it comes in: the largest a save writes is 563 lines (six
// texts, the delay, 556 tones) of 255 characters and CR LF, 144,691 bytes.
const LARGEST_SONG_BYTES = 160 * 1024;
// The most a melody may hold as it comes in, as for the program's importer.
const LARGEST_MELODY_BYTES = 64 * 1024 * 1024;
// Browsers refuse longer links (Chromium: 2 MB).
const LONGEST_LINK = 2 * 1024 * 1024;
// The form of a link's song; a link without a version is of the first.
const LINK_VERSION = '1';
// What Upload takes besides song files: melodies the program's importer reads.
const MELODY = new RegExp(`\\.(${MELODY_EXTENSIONS.join('|')})$`, 'i');
const SONG = /\.raw$/i;
// A song's name: what the file name field allows, and ".raw".
const SONG_NAME = /^[A-Za-z0-9]{0,8}\.raw$/;

// The value of a song in the list that comes with the program and is not in this browser yet.
const SHIPPED = 'shipped:';

let Module = null;

const kib = (bytes) => `${Math.round(bytes / 1024)} KiB`;
const songList = () => document.getElementById('songs');

// The browser's songs, then those that come with the program and are not among them (on a
// first visit, all of them): one of those is put in the browser when it is first loaded. The
// list is made again only when its songs change, so that a choice in it stays as it is.
export function listSongs() {
  const songs = fileNames().filter((name) => SONG_NAME.test(name));
  const offered = DEMO_SONGS.filter(({name}) => !songs.includes(name));
  const values = ['', ...songs, ...offered.map(({name}) => SHIPPED + name)];
  const listed = [...songList().options].map((option) => option.value);
  if (listed.join('/') === values.join('/')) return;
  const chosen = songList().value;
  const shipped = document.createElement('optgroup');
  shipped.label = 'Come with Vrandolk';
  shipped.append(...offered.map(({name}) => new Option(name, SHIPPED + name)));
  songList().replaceChildren(new Option(`In this browser: ${songs.length}`, ''),
                             ...songs.map((name) => new Option(name, name)),
                             ...(offered.length ? [shipped] : []));
  if (values.includes(chosen)) songList().value = chosen;
}

// The song of a file the user brings, and whether it was renamed; null, with a message, for a
// name without a letter or digit to name it by.
function songNameOf(given, extension) {
  const stem = given.replace(extension, '');
  const name = `${stem.replace(/[^A-Za-z0-9]/g, '').slice(0, 8)}.raw`;
  if (name === '.raw' && stem !== '') {
    say(`${given}: a song's name is up to 8 letters or digits, and this one has none`, true);
    return null;
  }
  return name;
}

// Whether `name` may be written: it is new, or the user lets it replace the one there.
function mayStore(name, from) {
  return !exists(name) ||
         window.confirm(`This browser has a song ${name} already. Replace it with ${from}?`);
}

// Stores a song the user brought and says its name, offering to load it.
function storeSong(name, bytes, from, verb, notes = '') {
  if (!mayStore(name, from)) {
    say(`${name} kept as it was; ${from} was not stored`);
    return;
  }
  writeFile(name, bytes);
  listSongs();
  const renamed = from === name ? '' : ` (from ${from})`;
  say([`song ${name} ${verb}${renamed}`, notes].filter((line) => line).join('\n'), false,
      () => loadSong(Module, name));
}

function save(name, bytes) {
  const blob = new Blob([bytes], {type: 'application/octet-stream'});
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

// A file of the program's folder, or null with a message.
function storedBytes(name) {
  if (exists(name)) return readFile(name);
  say(`There is no ${name} in this browser yet.`, true);
  return null;
}

function download(name) {
  const bytes = storedBytes(name);
  if (bytes) save(name, bytes);
}

// --- Melodies in other formats, made into song files by the program's importer, and song
// files made into other formats by its exporter: both in a module of their own (formats.js),
// loaded at the first need; the bytes are copied into its memory and the result out of it,
// each freed after.

let formatsLoaded = null;
const formats = () => {
  if (!formatsLoaded) {
    formatsLoaded = import('./formats.js').then(({default: load}) => load());
    formatsLoaded.catch(() => { formatsLoaded = null; });  // the next try loads it again
  }
  return formatsLoaded;
};

function utf8(text) { return new TextEncoder().encode(`${text}\0`); }

// Calls `make` with the formats module and the places of copies of `inputs` in its memory;
// gives the file it made (or null) and its message, and frees all.
async function convert(make, inputs) {
  let module = null;
  try {
    module = await formats();
  } catch (error) {
    return {bytes: null, message: `the page's formats could not be loaded (${error.message})`};
  }
  const at = inputs.map((bytes) => {
    const place = module._malloc(Math.max(bytes.length, 1));
    module.HEAPU8.set(bytes, place);
    return place;
  });
  let result = 0;
  try {
    result = make(module, at);
    const start = module._vrandolk_page_file_bytes(result);
    const size = module._vrandolk_page_file_size(result) >>> 0;
    return {bytes: module._vrandolk_page_file_made(result) ?
                   module.HEAPU8.slice(start, start + size) : null,
            message: module.UTF8ToString(module._vrandolk_page_file_message(result))};
  } finally {
    if (result) module._vrandolk_page_file_free(result);
    at.forEach((place) => module._free(place));
  }
}

// The song file in another format, made by the program's exporter, as `name.FORMAT`.
async function downloadAs(name, format) {
  const bytes = storedBytes(name);
  if (!bytes) return;
  const output = name.replace(/\.raw$/, `.${format}`);
  const made = await convert(
    (module, [type, file, song]) => module._vrandolk_export_song(type, file, song, bytes.length),
    [utf8(format), utf8(output), bytes]);
  if (!made.bytes) {
    say(made.message, true);
    return;
  }
  save(output, made.bytes);
  say([`${output} made from ${name}`, made.message].filter((line) => line).join('\n'));
}

function songFileName() { return Module.UTF8ToString(Module._vrandolk_song_file_name()); }

// An upload: a song file as it is, a melody made into one by the importer.
async function uploaded(file) {
  const melody = MELODY.test(file.name);
  if (!melody && !SONG.test(file.name)) {
    const melodies = MELODY_EXTENSIONS.map((extension) => `.${extension}`);
    say(`${file.name}: Upload takes a song (.raw) or a melody ` +
        `(${melodies.slice(0, -1).join(', ')} or ${melodies.at(-1)})`, true);
    return;
  }
  const largest = melody ? LARGEST_MELODY_BYTES : LARGEST_SONG_BYTES;
  if (file.size > largest) {
    say(`${file.name}: its ${kib(file.size)} are more than a ${melody ? 'melody' : 'song'} ` +
        `holds (${kib(largest)}); nothing was stored`, true);
    return;
  }
  const name = songNameOf(file.name, melody ? MELODY : SONG);
  if (!name) return;
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (!melody) {
    storeSong(name, bytes, file.name, 'stored');
    return;
  }
  const made = await convert(
    (module, [upload, input]) => module._vrandolk_import_song(upload, input, bytes.length),
    [utf8(file.name), bytes]);
  if (!made.bytes) {
    say(`${made.message} - nothing was stored`, true);
    return;
  }
  storeSong(name, made.bytes, file.name, 'stored', made.message);
}

// --- Sharing a song as a link: the song file, compressed, in the link's fragment.

function toBase64Url(bytes) {
  let text = '';
  for (const byte of bytes) text += String.fromCharCode(byte);
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64Url(text) {
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(binary, (ch) => ch.charCodeAt(0));
}

async function compressed(bytes) {
  const piped = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(piped).arrayBuffer());
}

// The bytes a link carries, inflated no further than a song can be: null past that.
async function inflated(bytes) {
  const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'))
    .getReader();
  const parts = [];
  let size = 0;
  for (;;) {
    const {done, value} = await reader.read();
    if (done) break;
    size += value.length;
    if (size > LARGEST_SONG_BYTES) {
      reader.cancel();
      return null;
    }
    parts.push(value);
  }
  const whole = new Uint8Array(size);
  parts.reduce((at, part) => (whole.set(part, at), at + part.length), 0);
  return whole;
}

// A song a link brought, read before the program starts: its name and bytes, or why not.
export async function receivedSong() {
  const fields = new URLSearchParams(location.hash.slice(1));
  if (!fields.has('song')) return null;
  history.replaceState(null, '', location.pathname + location.search);
  const nothing = 'nothing was stored';
  const version = fields.get('v') ?? LINK_VERSION;
  if (version !== LINK_VERSION) {
    return {error: `This link's song is of a later form (${version}) than this page reads ` +
                   `(${LINK_VERSION}); ${nothing}.`};
  }
  const name = fields.get('song');
  try {
    if (!SONG_NAME.test(name) || !fields.get('data')) throw new Error('not a song link');
    const bytes = await inflated(fromBase64Url(fields.get('data')));
    if (!bytes) {
      return {error: `The song in this link is larger than a song can be ` +
                     `(${kib(LARGEST_SONG_BYTES)}); ${nothing}.`};
    }
    return {name, bytes};
  } catch {
    return {error: `The song in this link could not be read; ${nothing}.`};
  }
}

// Stores what a link brought, and says so.
export function storeReceived(song) {
  if (song?.error) say(song.error, true);
  if (song?.bytes) storeSong(song.name, song.bytes, song.name, 'received');
}

async function share() {
  const name = songFileName();
  if (!exists(name)) {
    say(`There is no ${name} to share: save it with F2 first.`, true);
    return;
  }
  const link = `${location.origin}${location.pathname}#v=${LINK_VERSION}` +
               `&song=${encodeURIComponent(name)}&data=${toBase64Url(await compressed(readFile(name)))}`;
  if (link.length > LONGEST_LINK) {
    say(`${name} is too large for a link (${kib(link.length)} of the ${kib(LONGEST_LINK)} a ` +
        'browser takes); Download gives it as a file', true);
    return;
  }
  try {
    await navigator.clipboard.writeText(link);
    say(`A link to ${name} is on the clipboard (${link.length} characters).`);
  } catch {
    say(link);
  }
}

// The song chosen in the list, and for one that comes with the program and is not in the
// browser, its bytes; null, with a message, when none is chosen.
function chosenSong() {
  const value = songList().value;
  if (!value) {
    say('Choose a song in the list first.', true);
    return null;
  }
  if (!value.startsWith(SHIPPED)) return {name: value, shipped: null};
  const name = value.slice(SHIPPED.length);
  return {name, shipped: DEMO_SONGS.find((song) => song.name === name).text};
}

function loadChosen() {
  const chosen = chosenSong();
  if (!chosen) return;
  const {name, shipped} = chosen;
  loadSong(Module, name, shipped && (() => {
    writeFile(name, new TextEncoder().encode(shipped));
    listSongs();
    songList().value = name;
  }));
}

function deleteChosen() {
  const chosen = chosenSong();
  if (!chosen) return;
  const {name, shipped} = chosen;
  if (shipped) {
    say(`${name} comes with Vrandolk and is not in this browser: there is nothing to delete.`);
    return;
  }
  if (!window.confirm(`Delete ${name} from this browser?`)) return;
  removeFile(name);
  listSongs();
  say(`${name} deleted`);
}

// The formats of Upload and Download, as the program's table of them has them.
function listFormats() {
  document.getElementById('upload').accept =
    ['raw', ...MELODY_EXTENSIONS].map((extension) => `.${extension}`).join(',');
  const formats = DOWNLOAD_FORMATS.map(({name, label, keeps}) => {
    const option = new Option(label, name);
    option.title = keeps;
    return option;
  });
  document.getElementById('download-format').append(...formats);
}

// The bar's controls, once the program's module is there. A click on one gives the keys back
// to the program after it, so that Space plays rather than presses it again.
export function openBar(programModule) {
  Module = programModule;
  listFormats();
  const on = (id, action) => document.getElementById(id).addEventListener('click', async () => {
    await action();
    canvas.focus();
  });
  on('download', () => {
    const format = document.getElementById('download-format').value;
    return format === 'raw' ? download(songFileName()) : downloadAs(songFileName(), format);
  });
  on('download-working', () => download(WORKING_FILE));
  on('load', loadChosen);
  on('delete', deleteChosen);
  on('share', share);
  on('mute', () => {});
  document.getElementById('upload-button').addEventListener('click', () => {
    document.getElementById('upload').click();
  });
  document.getElementById('upload').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    canvas.focus();
    if (file) await uploaded(file);
  });
}
