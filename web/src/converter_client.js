// The page's side of the worker (worker.js): requests queued and sent one
// at a time, answers handed back as promises, and a new worker when one
// stops working.
//
// The worker's script is a text the page holds (t3dconv-worker-source.js
// sets self.t3dconvWorkerSource), started from a Blob: browsers start no
// worker from a file of a page opened from a local folder, but they do
// from a Blob the page made.

// After a map this large the worker is ended and a new one started for the
// next: the module's memory only grows, and the browser gets it back only
// with the worker.
const kLargeMap = 64 * 1024 * 1024;

export class ConverterClient {
  constructor(source) {
    this.url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
    this.queue = [];
    this.current = null;
    this.nextId = 1;
    this.worker = null;
  }

  // Converts `file`; `events.onProgress(percent)` and `events.onMessage(text)`
  // are called as the worker reports. Resolves to the worker's "done" or
  // "refused" answer, or to a refusal when the worker broke down.
  convert(file, name, options, events) {
    return this.request({ type: 'convert', file, name, encoding: options.encoding, renames: options.renames }, events);
  }

  // Resolves to "" when the renames file is right, else to its error.
  checkRenames(name, text) {
    return this.request({ type: 'renames', name, text }).then((answer) => answer.error);
  }

  total(records, names) {
    return this.request({ type: 'total', records, names }).then((answer) => answer.total);
  }

  version() {
    return this.request({ type: 'version' }).then((answer) => answer.version);
  }

  request(message, events = {}) {
    return new Promise((resolve) => {
      this.queue.push({ message: { ...message, id: this.nextId++ }, events, resolve });
      this.sendNext();
    });
  }

  sendNext() {
    if (this.current || this.queue.length === 0) return;
    this.current = this.queue.shift();
    this.ensureWorker().postMessage(this.current.message);
  }

  ensureWorker() {
    if (!this.worker) {
      this.worker = new Worker(this.url);
      this.worker.onmessage = (event) => this.answer(event.data);
      this.worker.onerror = (event) => this.brokeDown(event.message || 'the converter stopped');
    }
    return this.worker;
  }

  answer(data) {
    const current = this.current;
    if (!current || data.id !== current.message.id) return;
    if (data.type === 'progress') return current.events.onProgress?.(data.percent);
    if (data.type === 'message') return current.events.onMessage?.(data.text);
    this.current = null;
    if (current.message.type === 'convert' && current.message.file.size >= kLargeMap) this.restart();
    current.resolve(data);
    this.sendNext();
  }

  // The worker failed (most often: the browser ended it for the memory it
  // took). The request it was on gets a refusal; the next go to a new one.
  brokeDown(reason) {
    const current = this.current;
    this.current = null;
    this.restart();
    if (current) {
      current.resolve({
        type: 'refused', id: current.message.id,
        reason: `The converter stopped on this map (${reason}). The browser may have run out of memory: ` +
          'close other tabs and convert it again, or convert it with the t3dconv program.',
      });
    }
    this.sendNext();
  }

  restart() {
    this.worker?.terminate();
    this.worker = null;
  }
}
