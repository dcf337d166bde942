// What the plan of a map draws, read from the map's text: each actor's
// place (the X and Y of its "Location=(X=...,Y=...,Z=...)" line), class
// and name, and the outlines of brushes (the Vertex lines of their
// polygons, moved by the brush's Location). An actor block runs from a line
// holding "Begin Actor" to the next "End Actor" line, as the converter
// takes it.

// What happened to an actor in the conversion, as the plan colours it.
export const Status = Object.freeze({ kUnchanged: 0, kConverted: 1, kLinked: 2, kNeedsPackage: 3 });

// Past this many brush points the plan draws no more polygons: a plan of
// millions of points tells no more than one of a few, and costs memory.
export const kMostBrushPoints = 4_000_000;

const kBeginActor = 'Begin Actor';
const kEndActor = 'End Actor';

// Finds the occurrences of one key in a text walked from its start to its
// end: each search goes on from where the last one stopped, so that a
// block without the key costs no search through the rest of the map.
class Finder {
  constructor(text, key) {
    this.text = text;
    this.key = key;
    this.from = 0;
    this.found = text.indexOf(key);
  }

  // The first occurrence at or after `from`, or -1.
  next(from) {
    if (from > this.from && this.found >= 0 && this.found < from) this.found = this.text.indexOf(this.key, from);
    this.from = Math.max(this.from, from);
    return this.found;
  }
}

function lineEnd(text, at) {
  const end = text.indexOf('\n', at);
  return end < 0 ? text.length : end;
}

// The value after `key` in `line`, up to a blank, a tab or the line's end;
// null when the line has no `key`.
function wordAfter(line, key) {
  const found = line.indexOf(key);
  if (found < 0) return null;
  let stop = found + key.length;
  while (stop < line.length && line[stop] !== ' ' && line[stop] !== '\t' && line[stop] !== '\r') ++stop;
  return line.slice(found + key.length, stop);
}

// Where the first line within [from, to) starts with `key` after blanks:
// the key's position, or -1. ("OldLocation=(" is no "Location=(" line.)
function lineStartingWith(finder, from, to) {
  const text = finder.text;
  for (let at = finder.next(from); at >= 0 && at < to; at = finder.next(at + 1)) {
    let before = at - 1;
    while (before >= from && (text[before] === ' ' || text[before] === '\t')) --before;
    if (before < from || text[before] === '\n' || text[before] === '\r') return at;
  }
  return -1;
}

// The number after "NAME=" in `parts`, the text inside a Location's
// parentheses; 0 when it is missing (as the editor takes a missing part).
function component(parts, name) {
  const found = parts.indexOf(`${name}=`);
  if (found < 0) return 0;
  const value = parseFloat(parts.slice(found + name.length + 1));
  return Number.isFinite(value) ? value : 0;
}

function locationOf(finders, from, to) {
  const text = finders.location.text;
  const at = lineStartingWith(finders.location, from, to);
  if (at < 0) return null;
  const line = text.slice(at + 'Location=('.length, lineEnd(text, at));
  const parts = line.slice(0, line.includes(')') ? line.indexOf(')') : line.length);
  return [component(parts, 'X'), component(parts, 'Y')];
}

// The packages that object references ("=Kind'Package.Name'") within
// [from, to) name.
function referencedPackages(finders, from, to) {
  const text = finders.quote.text;
  const packages = new Set();
  for (let quote = finders.quote.next(from); quote >= 0 && quote < to; quote = finders.quote.next(quote + 1)) {
    let start = quote - 1;
    while (start >= from && /\w/.test(text[start])) --start;
    if (start === quote - 1 || start < from || text[start] !== '=') continue;
    const dot = text.indexOf('.', quote);
    const close = text.indexOf("'", quote + 1);
    if (dot < 0 || close < 0 || dot > close || dot > lineEnd(text, quote)) continue;
    packages.add(text.slice(quote + 1, dot));
    quote = close;
  }
  return packages;
}

// Appends the outlines of the polygons within [from, to), moved by
// `offset`, to `brushes` ({points: [x, y, ...], starts: [...]}) while they
// stay within kMostBrushPoints; false once they no longer do.
function addPolygons(finders, from, to, offset, brushes) {
  const text = finders.polygon.text;
  for (let at = finders.polygon.next(from); at >= 0 && at < to; ) {
    const end = finders.polygonEnd.next(at);
    const stop = end < 0 || end > to ? to : end;
    const start = brushes.points.length;
    for (let v = lineStartingWith(finders.vertex, at, stop); v >= 0; v = lineStartingWith(finders.vertex, v + 6, stop)) {
      const fields = text.slice(v + 6, lineEnd(text, v)).split(',');
      brushes.points.push(parseFloat(fields[0]) + offset[0], parseFloat(fields[1]) + offset[1]);
    }
    if (brushes.points.length > start) brushes.starts.push(start / 2);
    if (brushes.points.length > kMostBrushPoints * 2) return false;
    at = end < 0 ? -1 : finders.polygon.next(end);
  }
  return true;
}

// Calls `visit(block)` for every actor block of `text`: {class, name, from,
// to} with [from, to) the block's lines below its opening line.
function forEachActor(text, visit) {
  for (let at = text.indexOf(kBeginActor); at >= 0; ) {
    const opening = text.lastIndexOf('\n', at) + 1;
    const headEnd = lineEnd(text, at);
    const close = text.indexOf(kEndActor, headEnd);
    const to = close < 0 ? text.length : close;
    const head = text.slice(opening, headEnd);
    visit({
      class: wordAfter(head, 'Class='),
      name: wordAfter(head, 'Name='),
      from: headEnd,
      to,
    });
    at = text.indexOf(kBeginActor, headEnd);
  }
}

// The actors of a map as read, by name: {class, relinked: whether the
// block has re-check times}, for telling what the conversion did.
export function scanInputActors(text) {
  const actors = new Map();
  forEachActor(text, (block) => {
    if (block.name !== null) {
      actors.set(block.name, { class: block.class, rechecks: text.slice(block.from, block.to).includes('ReCheckTime=') });
    }
  });
  return actors;
}

function statusOf(block, before, rechecks) {
  if (!before) return { status: Status.kConverted, was: null };
  if (block.class === 'DistanceLightning' && before.class !== block.class) return { status: Status.kLinked, was: before.class };
  if (rechecks && !before.rechecks) return { status: Status.kLinked, was: before.class };
  if (before.class !== block.class) return { status: Status.kConverted, was: before.class };
  return { status: Status.kUnchanged, was: before.class };
}

// The plan of a converted map: `output` the converted text, `inputActors`
// what scanInputActors read from the map, `packagesToPort` the names of the
// packages the map needs that are not Unreal's own. Gives
// {actors: {x, y, status, classes, names, was, packages}, unplaced: actors
// without a Location, brushes: {points, starts}, complete: false when
// brushes were left out past kMostBrushPoints}.
export function scanPlan(output, inputActors, packagesToPort) {
  const actors = { x: [], y: [], status: [], classes: [], names: [], was: [], packages: [] };
  const brushes = { points: [], starts: [] };
  const finders = {
    location: new Finder(output, 'Location=('),
    quote: new Finder(output, "'"),
    polygon: new Finder(output, 'Begin Polygon'),
    polygonEnd: new Finder(output, 'End Polygon'),
    vertex: new Finder(output, 'Vertex'),
  };
  let unplaced = 0;
  let complete = true;
  forEachActor(output, (block) => {
    const location = locationOf(finders, block.from, block.to);
    const polygon = finders.polygon.next(block.from);
    if (complete && polygon >= 0 && polygon < block.to) {
      complete = addPolygons(finders, block.from, block.to, location ?? [0, 0], brushes);
    }
    if (!location) {
      ++unplaced;
      return;
    }
    const rechecks = output.slice(block.from, block.to).includes('ReCheckTime=');
    let { status, was } = statusOf(block, inputActors.get(block.name), rechecks);
    const missing = [...referencedPackages(finders, block.from, block.to)].filter((p) => packagesToPort.has(p));
    if (missing.length > 0) status = Status.kNeedsPackage;
    actors.x.push(location[0]);
    actors.y.push(location[1]);
    actors.status.push(status);
    actors.classes.push(block.class ?? '');
    actors.names.push(block.name ?? '');
    actors.was.push(was);
    actors.packages.push(missing);
  });
  // Typed arrays go to the page without being copied element by element.
  actors.x = Float64Array.from(actors.x);
  actors.y = Float64Array.from(actors.y);
  actors.status = Uint8Array.from(actors.status);
  brushes.points = Float32Array.from(brushes.points);
  brushes.starts = Uint32Array.from(brushes.starts);
  return { actors, unplaced, brushes, complete };
}
