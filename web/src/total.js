// The campaign total: how the maps on the page went, what they need
// together and which classes they left unchanged, made by the library from
// the records of every map (engine.js, totalOf).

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

// A starter renames file for the classes left unchanged: to be offered here
// once the library makes one (as the command line will); until then none.
export function starterRenames() {
  return null;
}

// The total as an element: `total` and `unchanged` as totalOf gives them.
export function totalView({ total, unchanged }) {
  const starter = starterRenames(unchanged);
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
