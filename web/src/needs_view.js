// What maps still need before the Unreal editor imports them whole, as the
// library's summary JSON counts it ("needs"): the packages to port by kind
// of reference, Unreal's own packages they use, and the textures of their
// surfaces. Shared by each map's card and the campaign total.

import { el } from './dom.js';
import { printable } from './names.js';

function plural(count, one, many) {
  return `${count} ${count === 1 ? one : many}`;
}

// "Texture 40 · Sound 2": the references of a package by kind.
function kindsText(kinds) {
  return Object.entries(kinds).map(([kind, count]) => `${printable(kind)} ${count}`).join(' · ');
}

function packageTable(packages, className) {
  return el('table', { class: className }, [
    el('thead', {}, [el('tr', {}, [el('th', { text: 'Package' }), el('th', { text: 'References by kind' })])]),
    el('tbody', {}, packages.map((p) => el('tr', { dataset: { package: p.package } }, [
      el('td', { class: 'name', text: printable(p.package) }),
      el('td', { text: kindsText(p.kinds) }),
    ]))),
  ]);
}

function surfaces(needs) {
  const textures = needs.surface_textures;
  const polygons = textures.reduce((sum, t) => sum + t.polygons, 0);
  let text = `${plural(polygons, 'polygon uses', 'polygons use')} ${plural(textures.length, 'texture', 'textures')}`;
  if (needs.untextured_polygons > 0) {
    text += `, ${plural(needs.untextured_polygons, 'polygon has', 'polygons have')} no texture`;
  }
  if (textures.length === 0) return el('p', { class: 'surfaces', text });
  return el('details', { class: 'surfaces' }, [
    el('summary', { text }),
    el('ul', { class: 'textures' }, textures.map((t) => el('li', { text: `${printable(t.name)} (${plural(t.polygons, 'polygon', 'polygons')})` }))),
  ]);
}

// The section telling `needs`; "Needs nothing from outside the map." when it
// is empty.
export function needsView(needs) {
  const toPort = needs.packages.filter((p) => !p.unreal);
  const unreal = needs.packages.filter((p) => p.unreal);
  const parts = [el('h3', { text: 'Still needs' })];
  if (toPort.length > 0) {
    parts.push(el('p', { class: 'to-port', text: `${plural(toPort.length, 'package', 'packages')} to port, replace or rename:` }));
    parts.push(packageTable(toPort, 'needs-port'));
  } else {
    parts.push(el('p', { class: 'to-port none', text: 'No package to port: every package referenced is Unreal\'s own or the map\'s.' }));
  }
  if (unreal.length > 0) {
    parts.push(el('p', { class: 'uses-unreal', text: `Uses from Unreal: ${unreal.map((p) => `${printable(p.package)} (${kindsText(p.kinds)})`).join(', ')}` }));
  }
  if (needs.surface_textures.length > 0 || needs.untextured_polygons > 0) parts.push(surfaces(needs));
  return el('section', { class: 'needs' }, parts);
}
