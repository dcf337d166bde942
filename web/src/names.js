// Names from users' files (file names, class names, packages) shown on the
// page: always as text, never as HTML, and with the characters that would
// hide or disguise what the name says written out.

// C0 and C1 controls, DEL, and the bidirectional controls that reorder the
// text around them (U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069).
const kHidden = /[\u0000-\u001f\u007f-\u009f\u200e\u200f\u202a-\u202e\u2066-\u2069]/g;

function escaped(ch) {
  const code = ch.charCodeAt(0);
  if (ch === '\r') return '\\r';
  if (ch === '\n') return '\\n';
  if (ch === '\t') return '\\t';
  if (code < 0x100) return `\\x${code.toString(16).padStart(2, '0')}`;
  return `\\u${code.toString(16).padStart(4, '0')}`;
}

// `name` with every such character written as an escape: "\x1b", "\r",
// "\u202e".
export function printable(name) {
  return String(name).replace(kHidden, escaped);
}

// The last part of a path: "maps/e1-Unreal.t3d" -> "e1-Unreal.t3d".
export function baseName(path) {
  return path.slice(path.lastIndexOf('/') + 1);
}
