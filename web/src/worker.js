// The worker that converts the page's maps, one at a time, off the page's
// own thread: the page stays responsive and its progress bars move while a
// large map converts. It keeps nothing between maps (the page holds each
// map's record for the total), so the page may end it and start another
// whenever it likes: after a map that left its memory large, or one that
// broke it.
//
// Requests ({type, id, ...}) come in order and are answered in order:
//   convert {file, name, encoding, renames: {name, text} or null}
//     -> progress {percent}, message {text}..., then done {...} or refused {reason}
//   renames {name, text} -> renames {error}
//   total {records, names} -> total {total: totalOf's, with renames: the
//     starter renames file's bytes}
// createT3dconvEngine comes from t3dconv-engine.js, which the build puts
// before this script.

import { allocateInput, checkRenames, convertAt, freeInput, libraryVersion, renamesTemplateOf, totalOf } from './engine.js';
import { binaryReason, outOfMemoryMessage, refusalBySize } from './input_check.js';
import { scanInputActors, scanPlan } from './plan_scan.js';
import { crc32 } from './zip.js';

const kReadChunk = 16 * 1024 * 1024;
// Plans are drawn for maps up to this size: beyond it the text of the map
// and of its conversion, decoded for the scan, would cost more memory than
// the conversion itself.
const kLargestPlannedMap = 512 * 1024 * 1024;

const engineReady = createT3dconvEngine();

// Reads `file` into the module's memory at `at`, reporting the share read.
function readInto(engine, file, at, report) {
  const reader = new FileReaderSync();
  for (let offset = 0; offset < file.size; offset += kReadChunk) {
    const chunk = reader.readAsArrayBuffer(file.slice(offset, offset + kReadChunk));
    engine.HEAPU8.set(new Uint8Array(chunk), at + offset);
    report(Math.min(1, (offset + kReadChunk) / file.size));
  }
}

// The share of the whole work that a message of the library stands for:
// reading the file is the first tenth, the pass most of the rest.
function percentOf(message) {
  const found = /^Info: (Processing|Post-processing) (\d+)%$/.exec(message);
  if (!found) return null;
  const percent = Number(found[2]);
  return found[1] === 'Processing' ? 10 + percent * 0.7 : 80 + percent * 0.1;
}

// The name TextDecoder knows for the library's name of an encoding.
function decoderName(encodingName) {
  if (encodingName.startsWith('utf-16')) return encodingName.includes('big-endian') ? 'utf-16be' : 'utf-16le';
  return encodingName.startsWith('windows-1252') ? 'windows-1252' : 'utf-8';
}

function planOf(engine, at, size, converted) {
  const decoder = new TextDecoder(decoderName(converted.encodingName));
  const inputActors = scanInputActors(decoder.decode(engine.HEAPU8.subarray(at, at + size)));
  const toPort = new Set(converted.summary.needs.packages.filter((p) => !p.unreal).map((p) => p.package));
  return scanPlan(decoder.decode(converted.output), inputActors, toPort);
}

function refuse(id, reason) {
  postMessage({ type: 'refused', id, reason });
}

function convert(engine, { id, file, name, encoding, renames }) {
  const refusal = refusalBySize(file.size);
  if (refusal) return refuse(id, refusal);
  const at = allocateInput(engine, file.size);
  if (at === 0) return refuse(id, outOfMemoryMessage(file.size));
  try {
    const progress = (percent) => postMessage({ type: 'progress', id, percent });
    try {
      readInto(engine, file, at, (share) => progress(share * 10));
    } catch (error) {
      return refuse(id, `The file cannot be read: ${error.message}`);
    }
    const binary = binaryReason(engine.HEAPU8.subarray(at, at + file.size), encoding);
    if (binary) return refuse(id, binary);
    const converted = convertAt(engine, name, at, file.size, { encoding, renames }, (text) => {
      postMessage({ type: 'message', id, text });
      const percent = percentOf(text);
      if (percent !== null) progress(percent);
    });
    if (converted === null || converted.summary.reason === 'out of memory') {
      return refuse(id, outOfMemoryMessage(file.size));
    }
    progress(90);
    const ok = converted.summary.outcome === 'converted';
    const plan = ok && file.size <= kLargestPlannedMap ? planOf(engine, at, file.size, converted) : null;
    progress(96);
    const output = converted.output;
    const crc = ok ? crc32(output) : 0;
    progress(99);
    postMessage({
      type: 'done', id, summary: converted.summary, record: converted.record, encodingName: converted.encodingName,
      output, crc, plan,
    }, [output.buffer, converted.record.buffer]);
  } finally {
    freeInput(engine, at);
  }
}

// The campaign total of the maps on the page, with their starter renames file.
function total(engine, { id, records, names }) {
  const renames = renamesTemplateOf(engine, names, records);
  postMessage({ type: 'total', id, total: { ...totalOf(engine, records), renames } }, [renames.buffer]);
}

function handle(engine, request) {
  switch (request.type) {
    case 'convert':
      return convert(engine, request);
    case 'renames':
      return postMessage({ type: 'renames', id: request.id, error: checkRenames(engine, request.name, request.text) });
    case 'total':
      return total(engine, request);
    case 'version':
      return postMessage({ type: 'version', id: request.id, version: libraryVersion(engine) });
    default:
      throw new Error(`unknown request ${request.type}`);
  }
}

self.onmessage = async (event) => {
  const engine = await engineReady;
  handle(engine, event.data);
};
