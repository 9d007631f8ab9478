// The speaker: an audio worklet running the program's synthesizer, started by the first key (a
// browser starts sound only after a gesture). Until then tones are silent.

// Tones are posted this many samples ahead of the moment the program started them, so that
// the worklet has each before it renders its first sample.
const LOOKAHEAD_FRAMES = 256;

// After this long silent the sound context is suspended, so that an idle page costs no audio
// thread; the next tone resumes it.
const SUSPEND_AFTER_MS = 5000;

export const speaker = {context: null, node: null, gain: null, ready: false, base: 0,
                        lastFrame: 0, sounding: false, suspendAfterMs: SUSPEND_AFTER_MS};
let suspendTimer = null;
let synthModule = null;

// The synthesizer's module, fetched and compiled once: when the screen is up, or at a key
// before it.
export function prepareSound() {
  synthModule ??= fetch('synth.wasm').then((response) => response.arrayBuffer())
    .then((bytes) => WebAssembly.compile(bytes));
  return synthModule;
}

function muted() { return document.getElementById('mute').checked; }
document.getElementById('mute').addEventListener('change', () => {
  if (speaker.gain) speaker.gain.gain.value = muted() ? 0 : 1;
});

export async function startSound() {
  if (speaker.context) return;
  const context = new AudioContext({latencyHint: 'interactive'});
  speaker.context = context;
  const synth = prepareSound();
  try {
    await context.audioWorklet.addModule('worklet.js');
    const module = await synth;
    speaker.node = new AudioWorkletNode(context, 'vrandolk-speaker', {
      numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1],
      processorOptions: {module}});
    speaker.gain = new GainNode(context, {gain: muted() ? 0 : 1});
    speaker.node.connect(speaker.gain).connect(context.destination);
    await context.resume();
    rebase();
    speaker.ready = true;
    suspendAfterSilence();  // a key without a tone started it
  } catch (error) {
    console.error('vrandolk: no sound', error);
  }
}

// The page's clock to the context's frames: fixed while a tone sounds, so that every tone
// lasts exactly as long as the program held it; taken anew in silence, as the clocks drift and
// a suspended context's stands still. A context resuming only puts the frames it plays later
// than the page's clock says, which leaves more time ahead of each event, none less.
function rebase() {
  const rate = speaker.context.sampleRate;
  speaker.base = speaker.context.currentTime * rate - performance.now() * rate / 1000;
}

function suspendAfterSilence() {
  clearTimeout(suspendTimer);
  if (speaker.sounding) {
    if (speaker.context.state === 'suspended') speaker.context.resume();
  } else {
    suspendTimer = setTimeout(() => speaker.context.suspend(), speaker.suspendAfterMs);
  }
}

export function tone(atMs, hz) {
  if (!speaker.ready) return;
  if (hz > 0 && !speaker.sounding) rebase();
  const rate = speaker.context.sampleRate;
  const frame = Math.max(Math.round(atMs * rate / 1000 + speaker.base) + LOOKAHEAD_FRAMES,
                         speaker.lastFrame);
  speaker.lastFrame = frame;
  speaker.sounding = hz > 0;
  speaker.node.port.postMessage({frame, hz});
  suspendAfterSilence();
}

export function closeSound() {
  clearTimeout(suspendTimer);  // a closed context cannot be suspended
  if (speaker.context) speaker.context.close();
}
