// Overlays drawn over the picture in screen resolution: the calibration
// overlay (every needle's scale points, with their values, and its pivot) and
// the mouse-region overlay (every region's rectangle, cursor, key event or
// callback, and tooltip).

class GaugeOverlay {
  constructor(canvas, picture) {
    this.canvas = canvas;
    this.picture = picture;
    this.instances = [];
    this.visible = false;
  }

  setInstances(instances) {
    this.instances = instances;
    this.draw();
  }

  setVisible(visible) {
    this.visible = visible;
    this.canvas.hidden = !visible;
    this.draw();
  }

  draw() {
    if (!this.visible) return;
    const ratio = window.devicePixelRatio || 1;
    const rect = this.picture.canvas.getBoundingClientRect();
    this.canvas.width = Math.max(1, Math.round(rect.width * ratio));
    this.canvas.height = Math.max(1, Math.round(rect.height * ratio));
    const context = this.canvas.getContext('2d');
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    context.clearRect(0, 0, rect.width, rect.height);
    const frameToCss = this.picture.cssScale();
    context.font = '600 10px ui-monospace, "DejaVu Sans Mono", monospace';
    context.textBaseline = 'middle';
    for (const instance of this.instances) {
      if (!instance.box || !instance.size) continue;
      const [bx, by, bw, bh] = instance.box;
      const toCss = ([x, y]) => [
        (bx + (x * bw) / instance.size[0]) * frameToCss,
        (by + (y * bh) / instance.size[1]) * frameToCss,
      ];
      this.drawInstance(context, instance, toCss);
    }
  }
}

export class CalibrationOverlay extends GaugeOverlay {
  drawInstance(context, instance, toCss) {
    for (const needle of instance.needles || []) drawNeedle(context, needle, toCss);
  }
}

// Cursor numbers as the host's convention has them.
const cursorNames = { 1: '+', 2: '−', 5: 'push' };
const parentColour = '#ffd166';
const childColour = '#7cff8a';
const outsideColour = '#ff4d4d';

export class MouseOverlay extends GaugeOverlay {
  drawInstance(context, instance, toCss) {
    const [width, height] = instance.size;
    const labels = []; // the plates drawn so far, so that the next one does not cover them
    for (const region of instance.mouse || []) {
      const [x, y, w, h] = region.box;
      const [left, top] = toCss([x, y]);
      const [right, bottom] = toCss([x + w, y + h]);
      const outside = x < 0 || y < 0 || x + w > width || y + h > height;
      const child = region.kind === 'child';
      const colour = outside ? outsideColour : child ? childColour : parentColour;
      context.lineWidth = child ? 1.5 : 1;
      context.setLineDash(child ? [] : [5, 3]);
      context.strokeStyle = colour;
      if (child) {
        context.fillStyle = 'rgba(124, 255, 138, 0.18)';
        context.fillRect(left, top, right - left, bottom - top);
      }
      context.strokeRect(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1);
      context.setLineDash([]);
      // A parent's tooltip at its top, a child's cursor and action at its foot.
      const text = child ? childLabel(region) : parentLabel(region);
      if (text) tag(context, text, left + 2, child ? bottom - 8 : top + 8, colour, labels);
    }
  }
}

function childLabel(region) {
  const cursor = cursorNames[region.cursor] ?? (region.cursor >= 0 ? `cursor ${region.cursor}` : '');
  const action = region.key_event ? `key ${region.key_event}` : region.callback ? 'callback' : '';
  return [cursor, action].filter(Boolean).join(' ');
}

function parentLabel(region) {
  if (region.tooltip_text !== null) return JSON.stringify(region.tooltip_text);
  return region.tooltip_id ? `tooltip ${region.tooltip_id}` : '';
}

// A label on a dark plate, its left edge at x; moved down a line at a time
// past the plates in `taken` (when given), which it joins.
function tag(context, text, x, y, colour, taken = null) {
  const width = context.measureText(text).width;
  const overlaps = (plate) => x - 2 < plate.right && x + width + 2 > plate.left && Math.abs(y - plate.y) < 14;
  if (taken) {
    for (let moves = 0; moves < 8 && taken.some(overlaps); ++moves) y += 14;
    taken.push({ left: x - 2, right: x + width + 2, y });
  }
  context.fillStyle = 'rgba(8, 12, 16, 0.8)';
  context.fillRect(x - 2, y - 7, width + 4, 14);
  context.fillStyle = colour;
  context.fillText(text, x, y);
}

const pointColour = '#4fe0ff';
const pivotColour = '#ff5ad1';

function drawNeedle(context, needle, toCss) {
  const [px, py] = toCss(needle.pivot);
  context.lineWidth = 1;
  for (const point of needle.points || []) {
    const [x, y] = toCss([point.x, point.y]);
    context.strokeStyle = 'rgba(79, 224, 255, 0.35)';
    context.beginPath();
    context.moveTo(px, py);
    context.lineTo(x, y);
    context.stroke();
    context.fillStyle = pointColour;
    context.strokeStyle = '#000';
    context.beginPath();
    context.arc(x, y, 3, 0, 2 * Math.PI);
    context.fill();
    context.stroke();
    label(context, formatValue(point.value), x, y, px, py);
  }
  context.strokeStyle = pivotColour;
  context.lineWidth = 2;
  context.beginPath();
  context.arc(px, py, 5, 0, 2 * Math.PI);
  context.moveTo(px - 8, py);
  context.lineTo(px + 8, py);
  context.moveTo(px, py - 8);
  context.lineTo(px, py + 8);
  context.stroke();
}

// A value's label sits just outside its point, away from the pivot.
function label(context, text, x, y, px, py) {
  const length = Math.hypot(x - px, y - py) || 1;
  const lx = x + ((x - px) / length) * 12;
  const ly = y + ((y - py) / length) * 10;
  const width = context.measureText(text).width;
  const left = lx - width / 2;
  context.fillStyle = 'rgba(8, 12, 16, 0.8)';
  context.fillRect(left - 2, ly - 7, width + 4, 14);
  context.fillStyle = pointColour;
  context.fillText(text, left, ly);
}

function formatValue(value) {
  if (!Number.isFinite(value)) return String(value);
  return Number.isInteger(value) ? String(value) : value.toPrecision(4).replace(/\.?0+$/, '');
}
