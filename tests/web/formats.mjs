// What the page's songs in other formats are checked against: the command line's own import
// and export of the same bytes, MIDI files made here, and the keys of tones.
import {existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {spawnSync} from 'node:child_process';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const NATIVE = process.env.VRANDOLK_BINARY || join(ROOT, 'build', 'test', 'vrandolk');
// Why a comparison with the command line is left out, or null when it is made.
export const NATIVE_MISSING = existsSync(NATIVE) ? null :
  `no ${NATIVE} to compare with: build it, or name the program in VRANDOLK_BINARY`;

// `vrandolk import|export INPUT OUTPUT` in a folder of its own, INPUT holding `bytes`: what it
// wrote (null for nothing) and its lines on stderr without "vrandolk: ".
export function command(kind, input, bytes, output) {
  const folder = mkdtempSync(join(tmpdir(), 'vrandolk-command-'));
  try {
    writeFileSync(join(folder, input), bytes);
    const run = spawnSync(NATIVE, [kind, input, output], {cwd: folder});
    const written = join(folder, output);
    return {status: run.status,
            output: existsSync(written) ? readFileSync(written) : null,
            lines: run.stderr.toString().split('\n').filter((line) => line)
              .map((line) => line.replace(/^vrandolk: /, ''))};
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
}

function variableLength(value) {
  const bytes = [value & 0x7F];
  for (let rest = value >> 7; rest > 0; rest >>= 7) bytes.unshift(0x80 | (rest & 0x7F));
  return bytes;
}

const u32 = (value) => [value >>> 24, (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF];

// A format-0 Standard MIDI File at 120 beats a minute: the title as the track's name, then
// each note ({key, at, ticks}, in order) on channel 1.
export function midiFile(title, notes, ticksPerBeat = 480) {
  const events = [0, 0xFF, 0x03, title.length, ...Buffer.from(title, 'latin1'),
                  0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20];
  let now = 0;
  for (const {key, at, ticks} of notes) {
    events.push(...variableLength(at - now), 0x90, key, 100,
                ...variableLength(ticks), 0x80, key, 0);
    now = at + ticks;
  }
  events.push(0, 0xFF, 0x2F, 0);
  const header = [...Buffer.from('MThd'), ...u32(6), 0, 0, 0, 1, ticksPerBeat >> 8, ticksPerBeat & 0xFF];
  return Buffer.from([...header, ...Buffer.from('MTrk'), ...u32(events.length), ...events]);
}

// The equal-tempered key (MIDI's numbers) nearest a pitch, and the pitch the speaker sounds
// for a tone.
export const keyOf = (hz) => Math.round(69 + 12 * Math.log2(hz / 440));
export const speakerPitch = (hz) => 1193181 / Math.floor(1193181 / hz);
