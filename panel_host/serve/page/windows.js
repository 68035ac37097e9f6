// The panel's windows as the page sees them: which one it shows (?window=NAME
// in its address, else the first), a chooser and a link to the window's
// screen when there are several, and a read-only server's page, which
// watches without controls.

import { getJson } from './api.js';

export class ServedWindows {
  // `choice`: the chooser's label (hidden with one window); `select` in it;
  // `screenLink`: the link to the window's screen page.
  constructor(choice, select, screenLink) {
    this.choice = choice;
    this.select = select;
    this.screenLink = screenLink;
    this.name = new URLSearchParams(location.search).get('window');
    this.readOnly = false;
    select.addEventListener('change', () => {
      const address = new URL(location.href);
      address.searchParams.set('window', select.value);
      location.assign(address.href);
    });
  }

  // Reads /api/windows once: the list does not change while serve runs.
  async load() {
    const served = await getJson('/api/windows');
    this.readOnly = Boolean(served.read_only);
    const windows = served.windows || [];
    // Named as --window names one: section, title or ident, letter case aside.
    const wanted = (this.name || '').toLowerCase();
    const named = ['name', 'title', 'ident']
      .map((field) => windows.find((w) => w[field] && w[field].toLowerCase() === wanted))
      .find(Boolean);
    const shown = named || windows.find((w) => w.name === served.first);
    if (shown) this.name = shown.name;
    this.select.replaceChildren(
      ...windows.map((w) => new Option(w.title ? `${w.title} (${w.name})` : w.name, w.name)),
    );
    if (shown) this.select.value = shown.name;
    this.choice.hidden = windows.length < 2;
    if (shown) {
      this.screenLink.href = shown.screen;
      this.screenLink.hidden = false;
    }
  }

  // An API path for the window shown.
  path(path) {
    return this.name ? `${path}${path.includes('?') ? '&' : '?'}window=${encodeURIComponent(this.name)}` : path;
  }

  // A read-only server takes no input: its controls go inert and the
  // script box away.
  applyReadOnly(pill, controls, hidden) {
    pill.hidden = !this.readOnly;
    if (!this.readOnly) return;
    document.body.classList.add('read-only');
    for (const element of controls) element.inert = true;
    for (const element of hidden) element.hidden = true;
  }
}
