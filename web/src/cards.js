// One card per map: what happened to it, in the words of the library's JSON
// summary, with its plan and the download of its conversion.

import { el } from './dom.js';
import { needsView } from './needs_view.js';
import { printable } from './names.js';
import { PlanView } from './plan_view.js';

const kOutcomeWords = {
  waiting: 'waiting',
  converting: 'converting…',
  converted: 'converted',
  failed: 'failed',
  skipped: 'skipped',
  'not tried': 'not tried',
};

function classList(items, className, text) {
  return el('ul', { class: className }, items.map((item) => el('li', { text: text(item) })));
}

function convertedSection(summary) {
  const actors = summary.converted.reduce((sum, c) => sum + c.actors, 0);
  return el('section', { class: 'converted' }, [
    el('h3', { text: `Converted: ${actors} ${actors === 1 ? 'actor' : 'actors'}` }),
    classList(summary.converted, 'converted-list', (c) => `${c.actors} ${printable(c.from)} → ${printable(c.to)}`),
  ]);
}

function linkedSection(links) {
  if (links.lights === 0 && links.sounds === 0) return null;
  const lights = `${links.lights} ${links.lights === 1 ? 'light' : 'lights'} → DistanceLightning`;
  const sounds = `${links.sounds} ${links.sounds === 1 ? 'sound' : 'sounds'} given re-check times`;
  return el('section', { class: 'linked' }, [el('h3', { text: 'Linked to lightning' }), el('p', { text: `${lights}, ${sounds}` })]);
}

function unchangedSection(unchanged) {
  return el('section', { class: 'unchanged' }, [
    el('h3', { text: 'Left unchanged' }),
    unchanged.length === 0 ? el('p', { text: 'none' }) : classList(unchanged, 'unchanged-list', (c) => `${c.actors} ${printable(c.class)}`),
  ]);
}

function linesText(lines) {
  return `${lines.read} lines read, ${lines.rewritten} rewritten, ${lines.added} added`;
}

// Where the library's reason for a failure says which line is at fault.
function errorText(summary) {
  return summary.line > 0 ? `Line ${summary.line}: ${printable(summary.reason)}` : printable(summary.reason);
}

export class MapCard {
  constructor(path) {
    this.path = path;
    this.outcome = el('span', { class: 'outcome' });
    this.progress = el('progress', { max: 100, value: 0 });
    this.details = el('div', { class: 'details' });
    this.messages = el('pre', { class: 'messages' });
    this.element = el('article', { class: 'card', dataset: { path } }, [
      el('header', {}, [el('h2', { class: 'map-name', text: printable(path), title: printable(path) }), this.outcome]),
      this.progress,
      this.details,
      el('details', { class: 'log' }, [el('summary', { text: 'Messages' }), this.messages]),
    ]);
    this.setOutcome('waiting');
  }

  setOutcome(outcome) {
    this.element.dataset.outcome = outcome;
    this.outcome.textContent = kOutcomeWords[outcome];
    this.progress.hidden = outcome !== 'converting' && outcome !== 'waiting';
  }

  start() {
    this.details.replaceChildren();
    this.messages.textContent = '';
    this.progress.value = 0;
    this.setOutcome('converting');
  }

  setProgress(percent) {
    this.progress.value = percent;
  }

  addMessage(text) {
    this.messages.textContent += `${printable(text)}\n`;
  }

  // A map the page or the library did not convert: `outcome` is "failed",
  // "skipped" or "not tried".
  showReason(outcome, reason) {
    this.setOutcome(outcome);
    this.details.replaceChildren(el('p', { class: 'reason', text: reason }));
  }

  // The worker's answer for a map it converted, or whose conversion failed.
  showResult(done, onDownload) {
    const { summary } = done;
    if (summary.outcome !== 'converted') return this.showReason('failed', errorText(summary));
    this.setOutcome('converted');
    const outputName = printable(summary.output);
    this.details.replaceChildren(...[
      el('p', { class: 'facts', text: `${linesText(summary.lines)} · ${done.encodingName}` }),
      el('button', { class: 'download', type: 'button', onclick: onDownload, text: `Download ${outputName}` }),
      this.planSection(done.plan),
      el('div', { class: 'columns' }, [
        convertedSection(summary), linkedSection(summary.links), unchangedSection(summary.unchanged),
        needsView(summary.needs),
      ]),
      summary.converted.length === 0 && summary.unchanged.length === 0
        ? el('p', { class: 'warning', text: 'This file holds no actor: is it a T3D map?' })
        : null,
    ].filter(Boolean));
  }

  planSection(plan) {
    if (!plan) {
      this.plan = null;
      return el('p', { class: 'plan-none', text: 'The map is too large to draw here.' });
    }
    this.plan = new PlanView(plan);
    return this.plan.element;
  }
}
