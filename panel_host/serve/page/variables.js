// The variables panel: one row per host variable the served gauges read.

export class VariablesPanel {
  constructor(container, onChange) {
    this.container = container;
    this.onChange = onChange; // ({id: value}) => void
    this.rows = new Map();
    this.ids = '';
    this.pending = {};
    this.showing = null;
  }

  setVariables(variables) {
    const ids = variables.map((v) => v.id).join(',');
    if (ids !== this.ids) this.build(variables);
    for (const variable of variables) this.rows.get(variable.id)?.show(variable.value);
  }

  // A `variables` message: {"74": 2950, ...}, the values that changed. Shown
  // at most ten times a second: each change lays the page out again, which a
  // panel moving at 60 frames a second cannot afford, nor a reader follow.
  showValues(values) {
    this.pending = { ...this.pending, ...values };
    if (this.showing) return;
    this.showing = setTimeout(() => {
      const shown = this.pending;
      this.pending = {};
      this.showing = null;
      for (const [id, value] of Object.entries(shown)) this.rows.get(Number(id))?.show(value);
    }, 100);
  }

  build(variables) {
    this.ids = variables.map((v) => v.id).join(',');
    this.container.replaceChildren();
    this.rows.clear();
    if (variables.length === 0) {
      this.container.append(paragraph('The served gauges read no host variables.'));
      return;
    }
    for (const variable of variables) {
      const row = new VariableRow(variable, (value) => this.onChange({ [variable.id]: value }));
      this.rows.set(variable.id, row);
      this.container.append(row.element);
    }
  }
}

class VariableRow {
  constructor(variable, onChange) {
    const inputId = `variable-${variable.id}`;
    this.element = document.createElement('div');
    this.element.className = 'variable';
    this.element.dataset.id = variable.id;

    const title = document.createElement('label');
    title.className = 'variable-name';
    title.htmlFor = inputId;
    title.textContent = variable.name;
    const id = document.createElement('span');
    id.className = 'variable-id';
    id.textContent = `${variable.id} · 0x${variable.id.toString(16).toUpperCase()}`;
    const unit = document.createElement('span');
    unit.className = 'variable-unit';
    unit.textContent = variable.unit;
    unit.title = variable.unit;

    this.slider = document.createElement('input');
    this.slider.type = 'range';
    this.slider.min = variable.min;
    this.slider.max = variable.max;
    this.slider.step = sliderStep(variable.max - variable.min);
    this.slider.setAttribute('aria-label', `${variable.name} slider`);
    this.slider.className = 'variable-slider';

    this.number = document.createElement('input');
    this.number.type = 'number';
    this.number.id = inputId;
    this.number.step = 'any';
    this.number.className = 'variable-number';

    this.slider.addEventListener('input', () => {
      this.number.value = this.slider.value;
      onChange(Number(this.slider.value));
    });
    this.number.addEventListener('input', () => {
      const value = this.number.valueAsNumber;
      if (!Number.isFinite(value)) return;
      this.slider.value = value;
      onChange(value);
    });

    const head = document.createElement('div');
    head.className = 'variable-head';
    head.append(title, id);
    const controls = document.createElement('div');
    controls.className = 'variable-controls';
    controls.append(this.slider, this.number, unit);
    this.element.append(head, controls);
    this.show(variable.value);
  }

  // The session's value, unless the user is editing this row.
  show(value) {
    const editing = document.activeElement === this.slider || document.activeElement === this.number;
    if (editing || value === null || value === undefined) return;
    this.slider.value = value;
    this.number.value = roundForDisplay(value);
  }
}

// About a thousand steps over the range, at a round size.
function sliderStep(range) {
  if (!(range > 0)) return 'any';
  return String(10 ** (Math.floor(Math.log10(range)) - 3));
}

function roundForDisplay(value) {
  return Number.isInteger(value) ? value : Number(value.toPrecision(10));
}

function paragraph(text) {
  const p = document.createElement('p');
  p.className = 'hint';
  p.textContent = text;
  return p;
}
