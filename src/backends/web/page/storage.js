// The program's folder: files in the tab's memory, each one this tab changes written back to
// IndexedDB by itself, so that any number of tabs share the songs without one undoing another.
// A flush of the program (a save's) waits for the write and fails as a full disk when the
// browser refuses it. Tabs tell each other what they wrote; the working file belongs to one
// tab, the first, and the others keep theirs in memory only until it lets the file go.
import {say} from './message.js';

const FOLDER = '/vrandolk';
export const WORKING_FILE = 'vrandolk.tmp';

// The database as the page has always kept it: a store of files by path, each with its time,
// mode and bytes.
const DB_NAME = FOLDER;
const DB_VERSION = 21;
const STORE = 'FILE_DATA';
const CHANNEL = 'vrandolk-songs';
const WORKING_LOCK = 'vrandolk-working-file';
// A write the browser neither does nor refuses in this long is taken as refused.
const WRITE_GIVE_UP_MS = 3000;
// Changes are written back this long after the first one since the last write-back, unless a
// flush asks at once: a recording is in the browser within this of each tone, as on a disk.
const WRITE_BACK_MS = 200;
// A save's copy before it takes the song's place: never written back, and one that an earlier
// page left behind is removed.
const COPY = /^\.(.+\.[A-Za-z0-9]{6}|vrandolk-[A-Za-z0-9]{6})$/;

let FS = null;
let db = null;
let ownsWorkingFile = true;
let changed = () => {};  // told when the folder changed: a write-back, another tab's song
let tookOver = () => {};  // told when this tab takes the working file over from another
const dirty = new Set();
let applying = false;  // another tab's change going into the folder: not this tab's own
let writing = Promise.resolve();
let writeTimer = null;
const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(CHANNEL) : null;

const pathOf = (name) => `${FOLDER}/${name}`;
const nameOf = (path) => path.slice(FOLDER.length + 1);
export const exists = (name) => FS.analyzePath(pathOf(name)).exists;
export const readFile = (name) => FS.readFile(pathOf(name));

export function fileNames() {
  return FS.readdir(FOLDER).filter((name) => name !== '.' && name !== '..').sort();
}

// Whether this tab keeps its working file in the browser; another tab does where not.
export const keepsWorkingFile = () => ownsWorkingFile;

function kept(path) {
  const name = nameOf(path);
  return path.startsWith(`${FOLDER}/`) && !COPY.test(name) &&
         (ownsWorkingFile || name !== WORKING_FILE);
}

function request(call) {
  return new Promise((resolve, reject) => {
    call.onsuccess = () => resolve(call.result);
    call.onerror = () => reject(call.error);
  });
}

function openDatabase() {
  const opening = indexedDB.open(DB_NAME, DB_VERSION);
  opening.onupgradeneeded = () => {
    const store = opening.result.objectStoreNames.contains(STORE) ?
      opening.transaction.objectStore(STORE) : opening.result.createObjectStore(STORE);
    if (!store.indexNames.contains('timestamp')) {
      store.createIndex('timestamp', 'timestamp', {unique: false});
    }
  };
  return request(opening);
}

// --- Writing back.

// One transaction for the files given: each there written whole, each gone deleted. Resolves
// to null, or the browser's refusal.
function writeBack(paths) {
  return new Promise((resolve) => {
    let settled = false;
    const settle = (error) => {
      if (settled) return;
      settled = true;
      clearTimeout(giveUp);
      resolve(error);
    };
    const giveUp = setTimeout(() => settle(new Error('the browser did not answer')),
                              WRITE_GIVE_UP_MS);
    try {
      const transaction = db.transaction(STORE, 'readwrite');
      const store = transaction.objectStore(STORE);
      for (const path of paths) {
        const found = FS.analyzePath(path);
        if (found.exists && FS.isFile(found.object.mode)) {
          const stat = FS.stat(path);
          store.put({timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(path)}, path);
        } else {
          store.delete(path);
        }
      }
      transaction.commit?.();  // at once: the tab may be going
      transaction.oncomplete = () => settle(null);
      // A refused write aborts the whole transaction: every file stays as it was stored.
      transaction.onabort = () => settle(transaction.error || new Error('the write was aborted'));
    } catch (error) {
      settle(error);
    }
  });
}

// What this tab changed so far, written back after what is being written; resolves to null
// or the refusal. Other tabs hear of what was written.
function writeChanges() {
  clearTimeout(writeTimer);
  writeTimer = null;
  writing = writing.then(async () => {
    const paths = [...dirty].filter(kept);
    dirty.clear();
    if (!paths.length || !db) return null;
    const error = await writeBack(paths);
    if (!error) {
      // The working file is no other tab's business: one that takes it over reads it then.
      const told = paths.filter((path) => nameOf(path) !== WORKING_FILE);
      if (told.length) channel?.postMessage({paths: told});
      changed();
    }
    return error;
  });
  return writing;
}

function changedSoon(path) {
  if (applying) return;
  dirty.add(path);
  if (!writeTimer) {
    writeTimer = setTimeout(async () => {
      const error = await writeChanges();
      if (error) say(`The browser did not store this tab's changes (${reason(error)}).`, true);
    }, WRITE_BACK_MS);
  }
}

function reason(error) {
  return error.name === 'QuotaExceededError' ? 'its storage for this page is full' :
    error.message || String(error);
}

// The program's flush (fsync): everything changed so far is in the browser once it resolves,
// to 0 or the error number's name for the program.
export async function flush() {
  const error = await writeChanges();
  if (!error) return 0;
  console.error('vrandolk: the browser refused to store a file', error);
  return error.name === 'QuotaExceededError' ? 'ENOSPC' : 'EIO';
}

// Writes the page makes itself (uploads, links), written back soon as the program's are.
export function writeFile(name, bytes) {
  FS.writeFile(pathOf(name), bytes);
}

export function removeFile(name) {
  FS.unlink(pathOf(name));
}

// Every change of the folder marks its file: a file written (a recording's every tone) or
// closed after writing, renamed or removed.
function watchChanges() {
  const {close, rename, unlink, write} = FS;
  FS.write = (stream, ...rest) => {
    const result = write.call(FS, stream, ...rest);
    if (FS.isFile(stream.node.mode)) changedSoon(FS.getPath(stream.node));
    return result;
  };
  FS.close = (stream) => {
    const written = (stream.flags & 3) !== 0 && FS.isFile(stream.node.mode);
    const path = written ? FS.getPath(stream.node) : null;
    const result = close.call(FS, stream);
    if (path) changedSoon(path);
    return result;
  };
  FS.rename = (from, to) => {
    const before = FS.lookupPath(from).path;
    const result = rename.call(FS, from, to);
    changedSoon(before);
    changedSoon(FS.lookupPath(to).path);
    return result;
  };
  FS.unlink = (path) => {
    const absolute = FS.lookupPath(path).path;
    const result = unlink.call(FS, path);
    changedSoon(absolute);
    return result;
  };
}

// --- Reading.

// Stored files into the folder: the entries given, each a path and its entry or none. Copies
// left by a save that never ended are removed from the browser.
function putEntries(entries) {
  const stale = [];
  applying = true;
  try {
    for (const [path, entry] of entries) {
      if (!path.startsWith(`${FOLDER}/`)) continue;
      if (COPY.test(nameOf(path))) {
        stale.push(path);
        continue;
      }
      if (!kept(path) || dirty.has(path)) continue;
      if (!entry) {
        if (FS.analyzePath(path).exists) FS.unlink(path);
      } else if (FS.isFile(entry.mode)) {
        FS.writeFile(path, entry.contents);
        FS.chmod(path, entry.mode);
        FS.utime(path, entry.timestamp, entry.timestamp);
      }
    }
  } finally {
    applying = false;
  }
  return stale;
}

async function readEntries(paths) {
  const store = db.transaction(STORE, 'readonly').objectStore(STORE);
  if (!paths) {
    const [keys, values] = await Promise.all([request(store.getAllKeys()),
                                              request(store.getAll())]);
    return keys.map((key, i) => [key, values[i]]);
  }
  return Promise.all(paths.map(async (path) => [path, await request(store.get(path))]));
}

// Another tab wrote these files: this tab's folder takes them.
async function takeOthersChanges({data}) {
  try {
    putEntries(await readEntries(data.paths));
    changed();
  } catch (error) {
    console.error('vrandolk: another tab\'s songs could not be read', error);
  }
}

// The working file is one tab's, the first's: it holds the lock until it closes or its program
// ends. A tab that finds the lock held waits in line for it, and takes the file over then.
let letGo = () => {};
const lockHeld = new Promise((resolve) => { letGo = resolve; });
const leaveLine = new AbortController();
let finished = false;  // the program has ended: this tab wants the working file no more

function takeWorkingFile() {
  if (!navigator.locks) return Promise.resolve(true);
  return new Promise((resolve) => {
    navigator.locks.request(WORKING_LOCK, {ifAvailable: true}, (lock) => {
      resolve(lock !== null);
      return lock ? lockHeld : null;
    });
  });
}

// The working file becomes this tab's: its own, where its program has made one, goes to the
// browser; else it takes the one the tab before left there.
async function takeOver() {
  if (finished) return;
  ownsWorkingFile = true;
  const path = pathOf(WORKING_FILE);
  try {
    const left = FS.analyzePath(path).exists ? null : await readEntries([path]);
    if (left && !FS.analyzePath(path).exists) {
      putEntries(left);
    } else {
      dirty.add(path);
      const error = await writeChanges();
      if (error) say(`The browser did not store this tab's working file (${reason(error)}).`, true);
    }
  } catch (error) {
    console.error('vrandolk: the working file could not be taken over', error);
  }
  tookOver();
}

function waitForWorkingFile() {
  navigator.locks.request(WORKING_LOCK, {signal: leaveLine.signal}, async () => {
    await takeOver();
    return lockHeld;
  }).catch(() => {});  // the line left: the program ended first
}

// Asked for as the page loads, while the program's own files load.
const workingFileTaken = takeWorkingFile();
const databaseOpened = openDatabase();
databaseOpened.catch(() => {});  // told once the folder is mounted

// Makes the folder and fills it from the browser before the program runs (a run dependency
// of `Module`): `ready` runs once it is there, `changed` after every change the folder takes
// from the browser or gives it, `tookOver` when this tab takes the working file over.
export function mountFolder(Module, {ready, changed: onChanged, tookOver: onTookOver}) {
  FS = Module.FS;
  changed = onChanged;
  tookOver = onTookOver;
  FS.mkdir(FOLDER);
  Module.addRunDependency('vrandolk-storage');
  (async () => {
    try {
      ownsWorkingFile = await workingFileTaken;
      db = await databaseOpened;
      const stale = putEntries(await readEntries(null));
      if (stale.length) {
        const store = db.transaction(STORE, 'readwrite').objectStore(STORE);
        stale.forEach((path) => store.delete(path));
      }
    } catch (error) {
      console.error('vrandolk: no storage', error);
      say('The songs of this browser could not be read.', true);
    }
    if (channel) channel.onmessage = takeOthersChanges;
    watchChanges();
    if (!ownsWorkingFile) waitForWorkingFile();
    await ready();
    Module.removeRunDependency('vrandolk-storage');
  })();
}

// Before the tab goes, or hides (it may never come back): what is left to write back.
export function flushSoon() {
  writeChanges();
}

// The program has ended: what is left is written back, and the working file is let go for a
// tab that waits for it.
export async function finish() {
  finished = true;
  leaveLine.abort();
  await writeChanges();
  letGo();
}
