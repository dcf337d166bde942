// The campaign total: how the maps on the page went, what they need
// together and which classes they left unchanged, and the starter renames
// file of the converted maps, made by the library from the records of
// every map (engine.js, totalOf and renamesTemplateOf).

import { el } from './dom.js';
import { needsView } from './needs_view.js';
import { printable } from './names.js';

function plural(count, one, many) {
  return `${count} ${count === 1 ? one : many}`;
}

// The library's words for a run's total ("3 maps converted, 1 skipped, 0
// failed; 17 actors converted").
export function totalText(total) {
  let text = `${plural(total.converted, 'map', 'maps')} converted, ${total.skipped} skipped, ${total.failed} failed`;
  if (total.not_tried > 0) text += `, ${total.not_tried} not tried`;
  return `${text}; ${plural(total.actors, 'actor', 'actors')} converted`;
}

// The link of the last total's starter renames file, whose object URL goes
// when the next total replaces it.
let starterUrl = null;

// The download of the starter renames file, `renames` (the bytes of the
// command line's --renames-template for the converted maps: every class
// left unchanged and package needed, a commented line to fill in), when
// at least one map converted; else none, as there is nothing to rename.
export function starterRenames(total, renames) {
  if (starterUrl) URL.revokeObjectURL(starterUrl);
  starterUrl = null;
  if (!renames || total.converted === 0) return null;
  starterUrl = URL.createObjectURL(new Blob([renames], { type: 'text/plain' }));
  return el('p', { class: 'starter-renames' }, [
    el('a', { href: starterUrl, download: 'renames.txt', text: 'Download starter renames file' }),
  ]);
}

// The total as an element: `total`, `unchanged` and `renames` as the
// worker gives them (totalOf and renamesTemplateOf).
export function totalView({ total, unchanged, renames }) {
  const starter = starterRenames(total, renames);
  return el('div', { class: 'total-body' }, [
    el('p', { class: 'total-line', text: totalText(total) }),
    el('div', { class: 'columns' }, [
      needsView(total.needs),
      el('section', { class: 'unchanged' }, [
        el('h3', { text: 'Classes left unchanged' }),
        unchanged.length === 0
          ? el('p', { text: 'none' })
          : el('ul', { class: 'unchanged-list' }, unchanged.map((c) => el('li', { text: `${c.actors} ${printable(c.class)}` }))),
      ]),
    ]),
    starter,
  ]);
}
