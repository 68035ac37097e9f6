// The log of key events sent and mouse callbacks run.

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
