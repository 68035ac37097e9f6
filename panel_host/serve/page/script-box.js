// The script box: lines carried out against the live session.

import { postScript } from './api.js';

export class ScriptBox {
  constructor(text, button, output) {
    this.text = text;
    this.button = button;
    this.output = output;
    button.addEventListener('click', () => this.run());
    text.addEventListener('keydown', (event) => {
      if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
        event.preventDefault();
        this.run();
      }
    });
  }

  async run() {
    const lines = this.text.value;
    if (lines.trim() === '') return;
    this.button.disabled = true;
    this.output.classList.remove('error');
    this.output.textContent = 'running…';
    try {
      const result = await postScript(lines);
      if (result.ok) {
        this.output.textContent =
          result.events.length === 0 ? '(no output)' : result.events.map((e) => JSON.stringify(e)).join('\n');
      } else {
        this.output.classList.add('error');
        this.output.textContent = result.error;
      }
    } catch (error) {
      this.output.classList.add('error');
      this.output.textContent = String(error.message || error);
    } finally {
      this.button.disabled = false;
    }
  }
}
