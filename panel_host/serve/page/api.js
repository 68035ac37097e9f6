// Requests to the panel-host API.

export async function getJson(path) {
  const response = await fetch(path, { cache: 'no-store' });
  if (!response.ok) throw new Error(`${path}: ${await errorText(response)}`);
  return response.json();
}

export async function postJson(path, body) {
  const response = await fetch(path, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`${path}: ${await errorText(response)}`);
  return response.status === 204 ? null : response.json();
}

// Script lines: {ok: true, events: [...]} or {ok: false, error: "line N: ..."}.
export async function postScript(text) {
  const response = await fetch('/api/script', {
    method: 'POST',
    headers: { 'Content-Type': 'text/plain' },
    body: text,
  });
  if (response.ok) return { ok: true, events: await response.json() };
  return { ok: false, error: await errorText(response) };
}

async function errorText(response) {
  const text = await response.text();
  try {
    const parsed = JSON.parse(text);
    if (parsed && typeof parsed.error === 'string') return parsed.error;
  } catch {
    // Not JSON: show the body as it came.
  }
  return text || `HTTP ${response.status}`;
}

// Sends values with at most one request in flight: what arrives meanwhile is
// merged into one pending value and sent when the request in flight ends.
export class Throttle {
  constructor(send, merge = (_older, newer) => newer, onError = () => {}) {
    this.send = send;
    this.merge = merge;
    this.onError = onError;
    this.pending = undefined;
    this.busy = false;
  }

  push(value) {
    this.pending = this.pending === undefined ? value : this.merge(this.pending, value);
    if (!this.busy) this.pump();
  }

  async pump() {
    this.busy = true;
    while (this.pending !== undefined) {
      const value = this.pending;
      this.pending = undefined;
      try {
        await this.send(value);
      } catch (error) {
        this.onError(error);
      }
    }
    this.busy = false;
  }
}

// Runs requests one after another, in the order they were asked for.
export class Sequence {
  constructor() {
    this.tail = Promise.resolve();
  }

  run(task) {
    const result = this.tail.then(task);
    this.tail = result.catch(() => {});
    return result;
  }
}
