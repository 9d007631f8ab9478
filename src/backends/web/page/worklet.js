// The speaker in the page: the program's synthesizer (synth.wasm, compiled by the page and
// handed over) renders the tone events the page posts, each stamped with the frame of the
// audio context it begins at, into the output.
class Speaker extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const module = options.processorOptions.module;
    // The module asks for nothing the speaker uses; whatever it imports is a stub.
    const imports = {};
    for (const entry of WebAssembly.Module.imports(module)) {
      imports[entry.module] = imports[entry.module] || {};
      imports[entry.module][entry.name] = entry.kind === 'function' ? () => 0 : undefined;
    }
    this.wasm = new WebAssembly.Instance(module, imports).exports;
    if (this.wasm._initialize) this.wasm._initialize();
    this.wasm.synth_open(sampleRate);
    // Events may come with the options too (a rendering of a known sequence), and later by
    // message.
    this.events = [...(options.processorOptions.events || [])];
    this.port.onmessage = (message) => this.events.push(message.data);
  }

  process(inputs, outputs) {
    // The synthesizer counts from its first sample, the context from its start.
    if (this.origin === undefined) this.origin = currentFrame;
    // Each event goes to the synthesizer before the samples it reaches are rendered.
    for (const event of this.events) {
      const at = event.frame - this.origin;
      if (event.hz > 0) {
        this.wasm.synth_start(at, event.hz);
      } else {
        this.wasm.synth_stop(at);
      }
    }
    this.events.length = 0;
    const output = outputs[0][0];
    const at = this.wasm.synth_render(output.length);
    const samples = new Int16Array(this.wasm.memory.buffer, at, output.length);
    for (let i = 0; i < output.length; ++i) output[i] = samples[i] / 32768;
    return true;
  }
}

registerProcessor('vrandolk-speaker', Speaker);
