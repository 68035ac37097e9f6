// The inspector: the selected gauge's elements, live, each with a trend line
// of its value over the last ten seconds, and its needles' scales with the
// angle the host reads for each point.

const trendSeconds = 10;
const trendColours = ['#f0b429', '#4fe0ff', '#ff5ad1'];

// Every instance's element states and their recent values.
export class StateStore {
  constructor() {
    this.states = new Map(); // instance -> [STATE]
    this.history = new Map(); // instance -> [[{t, v: [numbers]}]] per element
    this.time = 0;
    this.timeAt = performance.now();
  }

  apply(time, instances) {
    this.time = time;
    this.timeAt = performance.now();
    for (const { instance, elements } of instances) {
      this.states.set(instance, elements);
      let perElement = this.history.get(instance);
      if (!perElement || perElement.length !== elements.length) {
        perElement = elements.map(() => []);
        this.history.set(instance, perElement);
      }
      elements.forEach((element, i) => {
        const values = numbersOf(element);
        if (values.length === 0) return;
        const series = perElement[i];
        series.push({ t: time, v: values });
        while (series.length > 2 && series[1].t < time - trendSeconds) series.shift();
      });
    }
  }

  // Session time now, running on between frames (a steady panel sends none).
  now() {
    return this.time + (performance.now() - this.timeAt) / 1000;
  }
}

function numbersOf(element) {
  if (typeof element.value === 'number') return [element.value];
  if (element.values) return Object.values(element.values).filter((v) => typeof v === 'number');
  return [];
}

export class Inspector {
  constructor(container, store) {
    this.container = container;
    this.store = store;
    this.instance = null;
    this.rows = [];
    this.dirty = true;
  }

  select(instance) {
    if (this.instance === instance) return;
    this.instance = instance;
    this.rows = [];
    this.container.replaceChildren();
    this.dirty = true;
  }

  // The session's instances: a placeholder's "problem" says why it has no gauge.
  setInstances(instances) {
    this.problems = new Map(instances.map((i) => [i.instance, i.problem ?? null]));
    this.needles = new Map(instances.map((i) => [i.instance, i.needles || []]));
    this.rows = [];
    this.container.replaceChildren();
    this.dirty = true;
  }

  // Called once per animation frame.
  render() {
    if (this.instance === null) return;
    const problem = this.problems?.get(this.instance);
    if (problem) {
      if (this.container.dataset.problem !== problem) {
        this.container.dataset.problem = problem;
        const p = note(problem);
        p.className = 'problem';
        this.container.replaceChildren(p);
      }
      return;
    }
    delete this.container.dataset.problem;
    const elements = this.store.states.get(this.instance);
    if (!elements) {
      if (this.container.childElementCount === 0) this.container.append(note('No state yet.'));
      return;
    }
    if (this.rows.length !== elements.length) this.build(elements.length);
    // At most ten times a second: new text lays the page out again, and each
    // trend redrawn is one more canvas for the page's next frame.
    if (performance.now() - (this.shownAt || 0) < 100) return;
    this.shownAt = performance.now();
    if (this.dirty) {
      elements.forEach((element, i) => this.rows[i].show(element));
      this.dirty = false;
    }
    const now = this.store.now();
    const history = this.store.history.get(this.instance) || [];
    this.rows.forEach((row, i) => row.trend(history[i] || [], now));
  }

  build(count) {
    const table = document.createElement('table');
    table.className = 'elements';
    const head = table.createTHead().insertRow();
    for (const title of ['#', 'kind', 'value', 'placement', 'text / picture', 'flags', 'last 10 s']) {
      const th = document.createElement('th');
      th.scope = 'col';
      th.textContent = title;
      head.append(th);
    }
    const body = table.createTBody();
    this.rows = [];
    for (let i = 0; i < count; ++i) this.rows.push(new ElementRow(body.insertRow()));
    const scales = document.createElement('div');
    scales.className = 'scales';
    scales.append(...(this.needles?.get(this.instance) || []).filter((n) => n.points.length > 0).map(scaleTable));
    this.container.replaceChildren(table, scales);
  }
}

// A needle's scale: each point's value, pixel and the angle the host reads
// for it (degrees clockwise from pointing right; none for a value that is not
// a number).
function scaleTable(needle) {
  const table = document.createElement('table');
  table.className = 'scale';
  table.dataset.element = needle.element;
  const caption = table.createCaption();
  caption.textContent = `Scale of element ${needle.element}, about (${needle.pivot.join(', ')})`;
  const head = table.createTHead().insertRow();
  for (const title of ['value', 'point', 'angle']) {
    const th = document.createElement('th');
    th.scope = 'col';
    th.textContent = title;
    head.append(th);
  }
  const body = table.createTBody();
  for (const point of needle.points) {
    const row = body.insertRow();
    row.insertCell().textContent = number(point.value);
    row.insertCell().textContent = `${point.x}, ${point.y}`;
    row.insertCell().textContent = point.angle === null ? '—' : `${number(point.angle)}°`;
  }
  return table;
}

class ElementRow {
  constructor(row) {
    this.cells = {};
    for (const name of ['index', 'kind', 'value', 'placement', 'text', 'flags']) {
      this.cells[name] = row.insertCell();
      this.cells[name].className = `cell-${name}`;
    }
    this.canvas = document.createElement('canvas');
    this.canvas.className = 'trend';
    this.canvas.width = 120;
    this.canvas.height = 26;
    row.insertCell().append(this.canvas);
    this.row = row;
  }

  show(element) {
    set(this.cells.index, element.index);
    set(this.cells.kind, element.kind);
    set(this.cells.value, valueText(element));
    set(this.cells.placement, placementText(element));
    set(this.cells.text, textOf(element));
    set(this.cells.flags, flagsText(element));
    this.row.classList.toggle('hidden-element', Boolean(element.hidden));
  }

  trend(series, now) {
    const ratio = window.devicePixelRatio || 1;
    const width = 120;
    const height = 26;
    if (this.canvas.width !== width * ratio) {
      this.canvas.width = width * ratio;
      this.canvas.height = height * ratio;
      this.canvas.style.width = `${width}px`;
      this.canvas.style.height = `${height}px`;
    }
    const context = this.canvas.getContext('2d');
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    context.clearRect(0, 0, width, height);
    if (series.length === 0) return;
    let low = Infinity;
    let high = -Infinity;
    for (const point of series) for (const v of point.v) if (Number.isFinite(v)) {
      low = Math.min(low, v);
      high = Math.max(high, v);
    }
    if (!Number.isFinite(low)) return;
    if (high - low < 1e-9) {
      low -= 1;
      high += 1;
    }
    const start = now - trendSeconds;
    const x = (t) => ((Math.max(t, start) - start) / trendSeconds) * (width - 2) + 1;
    const y = (v) => height - 3 - ((v - low) / (high - low)) * (height - 6);
    const lines = series[0].v.length;
    for (let k = 0; k < lines; ++k) {
      context.strokeStyle = trendColours[k % trendColours.length];
      context.lineWidth = 1.25;
      context.beginPath();
      // Steps: a value holds until the next frame changes it.
      series.forEach((point, i) => {
        if (i === 0) {
          context.moveTo(x(point.t), y(point.v[k]));
          return;
        }
        context.lineTo(x(point.t), y(series[i - 1].v[k]));
        context.lineTo(x(point.t), y(point.v[k]));
      });
      context.lineTo(x(now), y(series[series.length - 1].v[k]));
      context.stroke();
    }
  }
}

function set(cell, text) {
  const value = String(text);
  if (cell.textContent !== value) cell.textContent = value;
}

function number(value) {
  if (value === null || value === undefined) return '—';
  if (typeof value !== 'number') return String(value);
  return Number.isInteger(value) ? String(value) : value.toFixed(3);
}

function valueText(element) {
  if (element.values) return Object.entries(element.values).map(([k, v]) => `${k} ${number(v)}`).join('  ');
  return number(element.value);
}

function placementText(element) {
  if (element.angle !== undefined) return `${number(element.angle)}°`;
  if (element.offset) return `dx ${number(element.offset[0])}  dy ${number(element.offset[1])}`;
  return '';
}

function textOf(element) {
  if (element.text !== undefined) return JSON.stringify(element.text);
  if (element.picture !== undefined) return `picture ${element.picture}`;
  return '';
}

function flagsText(element) {
  const flags = `0x${(element.image_flags >>> 0).toString(16).toUpperCase()}`;
  return element.hidden ? `${flags} hidden` : flags;
}

function note(text) {
  const p = document.createElement('p');
  p.className = 'hint';
  p.textContent = text;
  return p;
}
