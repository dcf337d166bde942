// The calls of the WebAssembly module (web/wasm/t3dconv_web.cc) from
// JavaScript: texts in and out of the module's memory, one conversion at a
// time. The worker uses it in the browser, the tests under Node.

const encoder = new TextEncoder();
const utf8 = new TextDecoder();

// Copies `text` into the module's memory as a NUL-terminated UTF-8 string,
// gives its address and size (without the NUL), or throws when there is no
// room. The caller frees the address.
function writeText(engine, text) {
  const bytes = typeof text === 'string' ? encoder.encode(text) : text;
  const at = engine._malloc(bytes.length + 1);
  if (at === 0) throw new RangeError('out of memory');
  engine.HEAPU8.set(bytes, at);
  engine.HEAPU8[at + bytes.length] = 0;
  return [at, bytes.length];
}

function readText(engine, at, size) {
  return utf8.decode(engine.HEAPU8.subarray(at, at + size));
}

function readCString(engine, at) {
  const heap = engine.HEAPU8;
  let end = at;
  while (heap[end] !== 0) ++end;
  return readText(engine, at, end - at);
}

// Calls `use` with the addresses of `texts` in the module's memory, and frees
// them after.
function withTexts(engine, texts, use) {
  const written = [];
  try {
    for (const text of texts) written.push(writeText(engine, text));
    return use(written);
  } finally {
    for (const [at] of written) engine._free(at);
  }
}

// Room for a map of `size` bytes in the module's memory, to be filled by the
// caller and handed to convertAt; 0 when the memory cannot grow so far.
export function allocateInput(engine, size) {
  return engine._malloc(Math.max(size, 1));
}

export function freeInput(engine, at) {
  engine._free(at);
}

// Converts the map of `size` bytes at `at` (see allocateInput), which stays
// the caller's. `options`: encoding ("auto", "utf-8"...), renames
// ({name, text} or null), useThreads (false unless set: the module has none
// to give, see t3dconv_web.cc). Messages go to `onMessage` as they come. Gives
// {summary: the library's JSON summary, parsed; summaryJson: as text;
// record: the bytes the total takes; output: the converted bytes (a copy,
// empty when the conversion failed); encodingName}, or null when the module
// ran out of memory.
export function convertAt(engine, name, at, size, options, onMessage) {
  const renames = options.renames ?? { name: '', text: '' };
  engine.onMessage = onMessage;
  try {
    return withTexts(engine, [name, options.encoding, renames.name, renames.text], (texts) => {
      const [[nameAt], [encodingAt], [renamesNameAt], [renamesAt, renamesSize]] = texts;
      const conversion = engine._t3dconv_web_convert(
        nameAt, at, size, encodingAt, options.useThreads ? 1 : 0, renamesNameAt, renamesAt,
        renames.text.length === 0 ? 0 : renamesSize);
      if (conversion === 0) return null;
      try {
        return resultOf(engine, conversion);
      } finally {
        engine._t3dconv_web_release(conversion);
      }
    });
  } finally {
    engine.onMessage = undefined;
  }
}

function resultOf(engine, conversion) {
  const outputAt = engine._t3dconv_web_output(conversion);
  const output = engine.HEAPU8.slice(outputAt, outputAt + engine._t3dconv_web_output_size(conversion));
  const recordAt = engine._t3dconv_web_record(conversion);
  const record = engine.HEAPU8.slice(recordAt, recordAt + engine._t3dconv_web_record_size(conversion));
  const summaryJson = readCString(engine, engine._t3dconv_web_summary_json(conversion));
  return {
    summary: JSON.parse(summaryJson),
    summaryJson,
    record,
    output,
    encodingName: readCString(engine, engine._t3dconv_web_encoding_name(conversion)),
  };
}

// Converts a map given as bytes (a Uint8Array): convertAt for callers that
// hold the map already.
export function convertBytes(engine, name, bytes, options, onMessage = () => {}) {
  const at = allocateInput(engine, bytes.length);
  if (at === 0) return null;
  try {
    engine.HEAPU8.set(bytes, at);
    return convertAt(engine, name, at, bytes.length, options, onMessage);
  } finally {
    freeInput(engine, at);
  }
}

// "" when the renames file `text` (a string or bytes) is right, else
// "NAME:LINE: reason".
export function checkRenames(engine, name, text) {
  return withTexts(engine, [name, text], ([[nameAt], [textAt, textSize]]) =>
    readCString(engine, engine._t3dconv_web_check_renames(nameAt, textAt, textSize)));
}

// The record of a map that the page did not hand to the library (a binary
// file, one too large): failed.
export const kFailedRecord = encoder.encode('2:');
// The record of a map left alone after another failed, when the page does
// not keep going.
export const kNotTriedRecord = encoder.encode('3:');
// The record of a map skipped as an output of an earlier conversion.
export const kSkippedRecord = encoder.encode('1:');

// The total of the maps whose records are given: {total: the library's
// TotalJson's "total", unchanged: [{class, actors}]}.
export function totalOf(engine, records) {
  return withTexts(engine, [joined(records)], ([[recordsAt, size]]) => {
    const [total, unchanged] = JSON.parse(readCString(engine, engine._t3dconv_web_total_json(recordsAt, size)));
    return { total: total.total, unchanged };
  });
}

// The starter renames file of the maps named `names` whose records are
// given, in the same order: the bytes of the command line's
// --renames-template for those maps (a Uint8Array).
export function renamesTemplateOf(engine, names, records) {
  // Each name as a record's text, "SIZE:BYTES": a path may hold any
  // character, a ":" or a line end too.
  const named = names.map((name) => {
    const bytes = encoder.encode(name);
    return joined([encoder.encode(`${bytes.length}:`), bytes]);
  });
  return withTexts(engine, [joined(records), joined(named)], ([[recordsAt, size], [namesAt, namesSize]]) => {
    const at = engine._t3dconv_web_renames_template(recordsAt, size, namesAt, namesSize);
    return engine.HEAPU8.slice(at, at + engine._t3dconv_web_last_size());
  });
}

// The byte arrays `parts` one after the other, in one array.
function joined(parts) {
  const all = new Uint8Array(parts.reduce((size, part) => size + part.length, 0));
  let at = 0;
  for (const part of parts) {
    all.set(part, at);
    at += part.length;
  }
  return all;
}

export function outputPathFor(engine, name) {
  return withTexts(engine, [name], ([[nameAt]]) => readCString(engine, engine._t3dconv_web_output_path(nameAt)));
}

export function libraryVersion(engine) {
  return readCString(engine, engine._t3dconv_web_version());
}
