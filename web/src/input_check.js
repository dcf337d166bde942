// What the page tells about a file before the library sees it: files that
// are no map at all, or too large for the browser, get a message of their
// own rather than a conversion that means nothing.

// The largest map the page takes. The module's memory holds the map, its
// conversion and the work between (about 1.4 times the map, more for maps
// of short lines), and its addresses reach 4 GiB: beyond a gigabyte a
// conversion would run out of them, and the browser out of memory first.
export const kLargestMap = 1024 * 1024 * 1024;

const kMegabyte = 1024 * 1024;

function megabytes(bytes) {
  return `${(bytes / kMegabyte).toFixed(bytes < 10 * kMegabyte ? 1 : 0)} MB`;
}

// The reason a file of `size` bytes is not converted at all, or null.
export function refusalBySize(size) {
  if (size === 0) return 'The file is empty: there is no map in it.';
  if (size > kLargestMap) {
    return `The map is too large for the browser's memory: ${megabytes(size)}, where the page takes up ` +
      `to ${megabytes(kLargestMap)}. Convert it with the t3dconv program.`;
  }
  return null;
}

// The message for a map the module found no memory for.
export function outOfMemoryMessage(size) {
  return `The map is too large for the browser's memory (${megabytes(size)}): the browser gave the ` +
    'converter no more. Close other tabs and convert it again, or convert it with the t3dconv program.';
}

// Whether the library reads these bytes as UTF-16 with `encoding` (the
// option's name): as it decides, a UTF-16 byte-order mark, or for "auto"
// first two bytes that are an ASCII character and a NUL.
function readsAsUtf16(bytes, encoding) {
  if (encoding.startsWith('utf-16')) return true;
  if (encoding !== 'auto' || bytes.length < 2) return false;
  const [a, b] = bytes;
  if ((a === 0xff && b === 0xfe) || (a === 0xfe && b === 0xff)) return true;
  const ascii = (c) => c > 0 && c < 0x80;
  return (ascii(a) && b === 0) || (a === 0 && ascii(b));
}

// Why `bytes` are no T3D text but binary data (a NUL character, which no
// text map holds), or null.
export function binaryReason(bytes, encoding) {
  let at = -1;
  if (readsAsUtf16(bytes, encoding)) {
    const even = bytes.byteOffset % 2 === 0 ? bytes : bytes.slice();
    const units = new Uint16Array(even.buffer, even.byteOffset, even.length >> 1);
    const unit = units.indexOf(0);
    if (unit >= 0) at = unit * 2;
  } else {
    at = bytes.indexOf(0);
  }
  if (at < 0) return null;
  return `This is not a T3D text map but a binary file: it holds a NUL byte at byte ${at}. ` +
    'Export the map from the level editor as T3D text.';
}
