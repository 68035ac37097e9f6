// The log of key events sent, mouse callbacks run and writes to FlightGear.

const longest = 500;

export class EventLog {
  constructor(list) {
    this.list = list;
  }

  keys(message) {
    for (const [id, value] of message.events || []) {
      this.add(message.time, message.instance, 'key', [
        span('key-id', `${id}`),
        span('key-hex', `0x${(id >>> 0).toString(16).toUpperCase()}`),
        span('key-value', `value ${value}`),
      ]);
    }
  }

  callback(message) {
    const times = message.count > 1 ? ` ×${message.count}` : '';
    this.add(message.time, message.instance, 'callback', [span('key-id', `rectangle ${message.rect}${times}`)]);
  }

  // A knob's write to FlightGear, at each stage: sent, then confirmed or failed.
  write(message) {
    const parts = [span(`write-stage write-${message.stage}`, message.stage)];
    if (message.value !== null && message.value !== undefined) parts.push(span('write-value', `${message.value}`));
    if (message.reason) parts.push(span('write-reason', message.reason));
    // Under them: FlightGear's answer, and what was written where.
    const target = span('write-target', `${message.binding} → ${message.property}`);
    if (message.stage !== 'sent' && message.answer !== null && message.answer !== undefined)
      target.prepend(span('write-answer', `FlightGear: ${message.answer}`), ' · ');
    parts.push(target);
    this.add(message.time, null, 'write', parts);
  }

  // A gauge's fault: what it did and where; its module is set aside.
  fault(message) {
    this.add(message.time, message.instance || null, 'fault', [span('fault-text', message.message)]);
  }

  clear() {
    this.list.replaceChildren();
  }

  add(time, instance, kind, parts) {
    const follow = this.list.scrollTop + this.list.clientHeight >= this.list.scrollHeight - 4;
    const item = document.createElement('li');
    item.className = `log-${kind}`;
    item.append(
      span('log-time', time === null || time === undefined ? '—' : `${Number(time).toFixed(3)} s`),
      span('log-instance', instance === null || instance === undefined ? '—' : `#${instance}`),
      span('log-kind', kind),
      ...parts,
    );
    this.list.append(item);
    while (this.list.childElementCount > longest) this.list.firstElementChild.remove();
    if (follow) this.list.scrollTop = this.list.scrollHeight;
  }
}

function span(className, text) {
  const element = document.createElement('span');
  element.className = className;
  element.textContent = text;
  return element;
}
