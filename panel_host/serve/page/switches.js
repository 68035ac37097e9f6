// Night lighting and the failure keys, switched through their endpoints.

import { postJson } from './api.js';

export class Switches {
  constructor(nightBox, failuresContainer, onError) {
    this.nightBox = nightBox;
    this.container = failuresContainer;
    this.onError = onError;
    this.keys = '';
    this.boxes = new Map();
    nightBox.addEventListener('change', () =>
      this.send('/api/night', { on: nightBox.checked }, () => (nightBox.checked = !nightBox.checked)),
    );
  }

  // From /api/session: "night", "failure_keys" and "failed" (the keys active now).
  setSession(session) {
    this.nightBox.checked = Boolean(session.night);
    const keys = session.failure_keys || [];
    if (keys.join(',') !== this.keys) this.build(keys);
    if (Array.isArray(session.failed)) {
      const active = new Set(session.failed);
      for (const [key, box] of this.boxes) box.checked = active.has(key);
    }
  }

  build(keys) {
    this.keys = keys.join(',');
    this.boxes.clear();
    this.container.replaceChildren();
    if (keys.length === 0) {
      const p = document.createElement('p');
      p.className = 'hint';
      p.textContent = 'The served gauges list no failure keys.';
      this.container.append(p);
      return;
    }
    for (const key of keys) {
      const label = document.createElement('label');
      label.className = 'switch failure';
      const box = document.createElement('input');
      box.type = 'checkbox';
      box.dataset.key = key;
      box.addEventListener('change', () =>
        this.send('/api/failures', { [key]: box.checked }, () => (box.checked = !box.checked)),
      );
      const text = document.createElement('span');
      text.textContent = `Failure key ${key}`;
      label.append(box, text);
      this.container.append(label);
      this.boxes.set(key, box);
    }
  }

  async send(path, body, undo) {
    try {
      await postJson(path, body);
    } catch (error) {
      undo();
      this.onError(error.message || String(error));
    }
  }
}
