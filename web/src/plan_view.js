// The plan of a map seen from above: brushes as outlines, actors as dots
// coloured by what the conversion did to them; the class and name of the
// actor under the pointer; the wheel zooms about the pointer, dragging
// moves, a double click shows the whole map again. X runs to the right and
// Y down, as in the editor's top view.

import { el } from './dom.js';
import { printable } from './names.js';
import { Status } from './plan_scan.js';

export const kStatusStyles = [
  { status: Status.kUnchanged, key: 'unchanged', label: 'unchanged', colour: '#8b929c' },
  { status: Status.kConverted, key: 'converted', label: 'converted', colour: '#24975a' },
  { status: Status.kLinked, key: 'linked', label: 'linked to lightning', colour: '#2f78d6' },
  { status: Status.kNeedsPackage, key: 'needs', label: 'needs a package', colour: '#e06a1b' },
];

const kHeight = 320;
const kDotRadius = 4;
const kHoverDistance = 8;
const kPolygonsPerStroke = 256;

// The smallest box holding every actor and brush point: [minX, minY, maxX, maxY].
function boundsOf(plan) {
  const box = [Infinity, Infinity, -Infinity, -Infinity];
  const add = (x, y) => {
    if (x < box[0]) box[0] = x;
    if (y < box[1]) box[1] = y;
    if (x > box[2]) box[2] = x;
    if (y > box[3]) box[3] = y;
  };
  const { x, y } = plan.actors;
  for (let i = 0; i < x.length; ++i) add(x[i], y[i]);
  const points = plan.brushes.points;
  for (let i = 0; i + 1 < points.length; i += 2) add(points[i], points[i + 1]);
  if (box[0] === Infinity) return [-512, -512, 512, 512];
  return box;
}

// What the tooltip says of actor `i`.
function describe(actors, i) {
  const name = printable(actors.names[i] || '(no name: added by the conversion)');
  const cls = printable(actors.classes[i]);
  const was = actors.was[i];
  let text = `${cls} ${name}`;
  if (was === null) text += ' · added by the conversion';
  else if (was !== actors.classes[i]) text += ` · was ${printable(was)}`;
  text += ` · ${kStatusStyles[actors.status[i]].label}`;
  if (actors.packages[i].length > 0) text += ` (${actors.packages[i].map(printable).join(', ')})`;
  return text;
}

export class PlanView {
  constructor(plan) {
    this.plan = plan;
    this.canvas = el('canvas', { class: 'plan-canvas', height: kHeight });
    this.tip = el('div', { class: 'plan-tip', hidden: true });
    this.counts = kStatusStyles.map(() => 0);
    for (const status of plan.actors.status) ++this.counts[status];
    this.element = el('section', { class: 'plan' }, [
      el('div', { class: 'plan-frame' }, [this.canvas, this.tip]),
      this.legend(),
    ]);
    this.canvas.dataset.markers = JSON.stringify(Object.fromEntries(kStatusStyles.map((s) => [s.key, this.counts[s.status]])));
    this.bounds = boundsOf(plan);
    this.listen();
    // Drawn once the card is on the page and has a width, and again at
    // each new width (of the window, say).
    requestAnimationFrame(() => this.fit());
    new ResizeObserver(() => {
      if (this.scale !== undefined && this.canvas.clientWidth !== this.drawnWidth) this.redraw();
    }).observe(this.canvas);
  }

  legend() {
    const items = kStatusStyles.map((s) => el('li', { dataset: { status: s.key } }, [
      el('span', { class: 'swatch', style: `background:${s.colour}` }),
      `${s.label}: ${this.counts[s.status]}`,
    ]));
    const notes = [];
    const unplaced = this.plan.unplaced;
    if (unplaced > 0) notes.push(`${unplaced} ${unplaced === 1 ? 'actor without a Location is' : 'actors without a Location are'} not drawn`);
    if (!this.plan.complete) notes.push('only the first brushes are drawn');
    return el('div', { class: 'plan-legend' }, [
      el('ul', {}, items),
      notes.length > 0 ? el('p', { class: 'plan-note', text: `${notes.join('; ')}.` }) : null,
      el('p', { class: 'plan-help', text: 'Wheel: zoom · drag: move · double click: whole map' }),
    ]);
  }

  // Shows the whole map.
  fit() {
    const width = this.canvas.clientWidth || 600;
    const [minX, minY, maxX, maxY] = this.bounds;
    const span = Math.max(maxX - minX, maxY - minY, 1);
    this.scale = (Math.min(width, kHeight) - 2 * 16) / span;
    this.offsetX = width / 2 - ((minX + maxX) / 2) * this.scale;
    this.offsetY = kHeight / 2 - ((minY + maxY) / 2) * this.scale;
    this.draw();
  }

  // Where the point (x, y) of the map is on the canvas, in CSS pixels.
  toScreen(x, y) {
    return [x * this.scale + this.offsetX, y * this.scale + this.offsetY];
  }

  // The point of the map at the canvas point (sx, sy).
  toMap(sx, sy) {
    return [(sx - this.offsetX) / this.scale, (sy - this.offsetY) / this.scale];
  }

  // Draws at the next frame, once however many changes come before it.
  redraw() {
    if (this.drawPending) return;
    this.drawPending = true;
    requestAnimationFrame(() => {
      this.drawPending = false;
      this.draw();
    });
  }

  draw() {
    const ratio = window.devicePixelRatio || 1;
    const width = this.canvas.clientWidth || 600;
    this.drawnWidth = this.canvas.clientWidth;
    this.canvas.width = Math.round(width * ratio);
    this.canvas.height = Math.round(kHeight * ratio);
    const context = this.canvas.getContext('2d');
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    context.fillStyle = '#fbfbf8';
    context.fillRect(0, 0, width, kHeight);
    this.drawBrushes(context, width);
    this.drawActors(context, width, ratio);
  }

  // Each polygon's box ([minX, minY, maxX, maxY] at 4 * p), for drawing
  // only those in view.
  polygonBoxes() {
    const { points, starts } = this.plan.brushes;
    const boxes = new Float32Array(starts.length * 4);
    for (let p = 0; p < starts.length; ++p) {
      const end = p + 1 < starts.length ? starts[p + 1] : points.length / 2;
      let [minX, minY, maxX, maxY] = [Infinity, Infinity, -Infinity, -Infinity];
      for (let v = starts[p]; v < end; ++v) {
        minX = Math.min(minX, points[2 * v]);
        maxX = Math.max(maxX, points[2 * v]);
        minY = Math.min(minY, points[2 * v + 1]);
        maxY = Math.max(maxY, points[2 * v + 1]);
      }
      boxes.set([minX, minY, maxX, maxY], 4 * p);
    }
    return boxes;
  }

  // The outlines of the polygons in view, stroked a few hundred at a time:
  // the time a canvas takes to stroke one path grows with the square of
  // its parts (a map's 140,000 polygons in one path took 47 s, in paths of
  // 256 under a second).
  drawBrushes(context, width) {
    const { points, starts } = this.plan.brushes;
    this.boxes ??= this.polygonBoxes();
    const [left, top] = this.toMap(0, 0);
    const [right, bottom] = this.toMap(width, kHeight);
    context.strokeStyle = '#aab2bf';
    context.lineWidth = 1;
    context.beginPath();
    let pending = 0;
    for (let p = 0; p < starts.length; ++p) {
      const box = this.boxes.subarray(4 * p, 4 * p + 4);
      if (box[2] < left || box[0] > right || box[3] < top || box[1] > bottom) continue;
      const end = p + 1 < starts.length ? starts[p + 1] : points.length / 2;
      for (let v = starts[p]; v < end; ++v) {
        const [sx, sy] = this.toScreen(points[2 * v], points[2 * v + 1]);
        if (v === starts[p]) context.moveTo(sx, sy);
        else context.lineTo(sx, sy);
      }
      context.closePath();
      if (++pending === kPolygonsPerStroke) {
        context.stroke();
        context.beginPath();
        pending = 0;
      }
    }
    context.stroke();
  }

  // A dot of each status's colour with a white rim, drawn once at the
  // canvas's pixel ratio: stamping it is linear in the actors, where one
  // path of tens of thousands of circles is not.
  dotSprites(ratio) {
    const size = Math.ceil((2 * kDotRadius + 2) * ratio);
    return kStatusStyles.map((style) => {
      const sprite = document.createElement('canvas');
      sprite.width = size;
      sprite.height = size;
      const context = sprite.getContext('2d');
      context.scale(ratio, ratio);
      context.beginPath();
      context.arc(kDotRadius + 1, kDotRadius + 1, kDotRadius, 0, 2 * Math.PI);
      context.fillStyle = style.colour;
      context.fill();
      context.strokeStyle = '#ffffff';
      context.lineWidth = 1;
      context.stroke();
      return sprite;
    });
  }

  // Problems last, so that they are on top.
  drawActors(context, width, ratio) {
    const { x, y, status } = this.plan.actors;
    if (this.spriteRatio !== ratio) {
      this.sprites = this.dotSprites(ratio);
      this.spriteRatio = ratio;
    }
    const reach = kDotRadius + 1;
    for (const style of kStatusStyles) {
      const sprite = this.sprites[style.status];
      for (let i = 0; i < x.length; ++i) {
        if (status[i] !== style.status) continue;
        const [sx, sy] = this.toScreen(x[i], y[i]);
        if (sx < -reach || sy < -reach || sx > width + reach || sy > kHeight + reach) continue;
        context.drawImage(sprite, sx - reach, sy - reach, 2 * reach, 2 * reach);
      }
    }
  }

  // The actor nearest to the canvas point (sx, sy) within reach, or -1; of
  // actors drawn on the same spot, the one on top (problems are drawn last).
  actorAt(sx, sy) {
    const { x, y, status } = this.plan.actors;
    let nearest = -1;
    let best = kHoverDistance * kHoverDistance;
    for (let i = 0; i < x.length; ++i) {
      const [ax, ay] = this.toScreen(x[i], y[i]);
      const distance = (ax - sx) ** 2 + (ay - sy) ** 2;
      if (distance < best || (distance === best && nearest >= 0 && status[i] >= status[nearest])) {
        best = distance;
        nearest = i;
      }
    }
    return nearest;
  }

  // Where actor `name` is drawn, in CSS pixels from the canvas's corner, or
  // null: for tests that point at it.
  pointOf(name) {
    const i = this.plan.actors.names.indexOf(name);
    return i < 0 ? null : this.toScreen(this.plan.actors.x[i], this.plan.actors.y[i]);
  }

  hover(sx, sy) {
    const i = this.actorAt(sx, sy);
    this.tip.hidden = i < 0;
    if (i < 0) return;
    this.tip.textContent = describe(this.plan.actors, i);
    this.tip.style.left = `${sx + 12}px`;
    this.tip.style.top = `${sy + 12}px`;
  }

  listen() {
    const canvas = this.canvas;
    const pointIn = (event) => {
      const box = canvas.getBoundingClientRect();
      return [event.clientX - box.left, event.clientY - box.top];
    };
    canvas.addEventListener('wheel', (event) => {
      event.preventDefault();
      const [sx, sy] = pointIn(event);
      const factor = Math.exp(-event.deltaY / 300);
      this.offsetX = sx - (sx - this.offsetX) * factor;
      this.offsetY = sy - (sy - this.offsetY) * factor;
      this.scale *= factor;
      this.redraw();
    }, { passive: false });
    let dragFrom = null;
    canvas.addEventListener('pointerdown', (event) => {
      dragFrom = pointIn(event);
      canvas.setPointerCapture(event.pointerId);
    });
    canvas.addEventListener('pointerup', () => { dragFrom = null; });
    canvas.addEventListener('pointermove', (event) => {
      const [sx, sy] = pointIn(event);
      if (dragFrom) {
        this.offsetX += sx - dragFrom[0];
        this.offsetY += sy - dragFrom[1];
        dragFrom = [sx, sy];
        this.redraw();
      }
      this.hover(sx, sy);
    });
    canvas.addEventListener('pointerleave', () => { this.tip.hidden = true; });
    canvas.addEventListener('dblclick', () => this.fit());
  }
}
