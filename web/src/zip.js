// A .zip of the converted maps: stored, not compressed (the browser has no
// deflate that runs as fast as the download, and maps are text the user
// will unpack anyway), with UTF-8 names. Made as a Blob of the maps' own
// Blobs between the headers, so that the maps are not copied again.

const kCrcTable = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

// The CRC-32 of `bytes`, as .zip files (and PNG, gzip) check their data.
export function crc32(bytes) {
  let crc = 0xffffffff;
  for (let i = 0; i < bytes.length; ++i) crc = kCrcTable[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

// A .zip without Zip64 holds entries and offsets of less than 4 GiB.
export const kLargestZip = 0xffffffff;

const encoder = new TextEncoder();

// The DOS date and time of `date`, as .zip headers hold it.
function dosTime(date) {
  const time = (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1);
  const day = ((date.getFullYear() - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate();
  return [time, day];
}

function header(size, fill) {
  const bytes = new Uint8Array(size);
  fill(new DataView(bytes.buffer));
  return bytes;
}

// The fields that the local header and the central directory share, from
// "version needed" on.
function commonFields(view, at, entry, [time, day]) {
  view.setUint16(at, 10, true);  // version needed: 1.0, stored
  view.setUint16(at + 2, 0x0800, true);  // the name is UTF-8
  view.setUint16(at + 4, 0, true);  // stored
  view.setUint16(at + 6, time, true);
  view.setUint16(at + 8, day, true);
  view.setUint32(at + 10, entry.crc, true);
  view.setUint32(at + 14, entry.size, true);
  view.setUint32(at + 18, entry.size, true);
  view.setUint16(at + 22, entry.nameBytes.length, true);
  view.setUint16(at + 24, 0, true);  // no extra field
}

function localHeader(entry, stamp) {
  const bytes = header(30 + entry.nameBytes.length, (view) => {
    view.setUint32(0, 0x04034b50, true);
    commonFields(view, 4, entry, stamp);
  });
  bytes.set(entry.nameBytes, 30);
  return bytes;
}

function centralHeader(entry, stamp, offset) {
  const bytes = header(46 + entry.nameBytes.length, (view) => {
    view.setUint32(0, 0x02014b50, true);
    view.setUint16(4, 0x031e, true);  // made by: Unix, 3.0
    commonFields(view, 6, entry, stamp);
    // No comment, disk 0, no internal attributes; a regular file, rw-r--r--.
    view.setUint32(38, (0o100644 << 16) >>> 0, true);
    view.setUint32(42, offset, true);
  });
  bytes.set(entry.nameBytes, 46);
  return bytes;
}

function endOfDirectory(count, size, offset) {
  return header(22, (view) => {
    view.setUint32(0, 0x06054b50, true);
    view.setUint16(8, count, true);
    view.setUint16(10, count, true);
    view.setUint32(12, size, true);
    view.setUint32(16, offset, true);
  });
}

// Names that occur more than once get " (2)", " (3)"... before their
// extension, so that unpacking keeps every map.
function uniqueNames(names) {
  const seen = new Set();
  return names.map((name) => {
    let unique = name;
    const dot = name.lastIndexOf('.') > name.lastIndexOf('/') ? name.lastIndexOf('.') : name.length;
    for (let n = 2; seen.has(unique.toLowerCase()); ++n) unique = `${name.slice(0, dot)} (${n})${name.slice(dot)}`;
    seen.add(unique.toLowerCase());
    return unique;
  });
}

// The .zip of `files` ([{name, data: a Blob or bytes, size, crc}]) as the
// parts of a Blob, or throws a RangeError when it would reach 4 GiB.
export function zipParts(files, date = new Date()) {
  const stamp = dosTime(date);
  const names = uniqueNames(files.map((file) => file.name));
  const parts = [];
  const central = [];
  let offset = 0;
  files.forEach((file, i) => {
    const entry = { nameBytes: encoder.encode(names[i]), size: file.size, crc: file.crc };
    const local = localHeader(entry, stamp);
    if (offset + local.length + file.size > kLargestZip) throw new RangeError('the maps are too large for one .zip');
    central.push(centralHeader(entry, stamp, offset));
    parts.push(local, file.data);
    offset += local.length + file.size;
  });
  const directorySize = central.reduce((size, part) => size + part.length, 0);
  if (files.length > 0xffff || offset + directorySize > kLargestZip) {
    throw new RangeError('the maps are too large for one .zip');
  }
  parts.push(...central, endOfDirectory(files.length, directorySize, offset));
  return parts;
}
