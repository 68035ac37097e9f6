// Marks on the picture where a gauge faulted: what it did, on its own place,
// until its module is replaced and the gauge runs again.

export class FaultMarks {
  constructor(layer) {
    this.layer = layer;
  }

  // `size` is the picture's [width, height]; each instance that faulted has
  // `fault` (the fault event) and `placeholder`, its box in the picture.
  show(size, instances) {
    const [width, height] = size;
    const marks = instances
      .filter((instance) => instance.fault && instance.placeholder)
      .map((instance) => {
        const [x, y, w, h] = instance.placeholder;
        const mark = document.createElement('div');
        mark.className = 'fault-mark';
        mark.dataset.instance = instance.instance;
        mark.setAttribute('role', 'status');
        mark.style.left = `${(100 * x) / width}%`;
        mark.style.top = `${(100 * y) / height}%`;
        mark.style.width = `${(100 * w) / width}%`;
        mark.style.height = `${(100 * h) / height}%`;
        const what = document.createElement('span');
        what.textContent = faultWords(instance.fault);
        mark.title = instance.fault.message;
        mark.append(what);
        return mark;
      });
    this.layer.replaceChildren(...marks);
  }
}

// "crashed in its needle callback (element 1): SIGSEGV", without the gauge's name.
export function faultWords(fault) {
  const message = String(fault.message || '');
  const named = message.indexOf(') ');
  return named >= 0 && message.startsWith('gauge ') ? message.slice(named + 2) : message;
}
