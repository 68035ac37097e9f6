// The panel picture: a canvas holding the frame in its own (device) pixels,
// patched from the changed pixels of each binary frame message.

import { FramePixels } from './frame-stream.js';

export class Picture {
  constructor(canvas, stack, frameBox) {
    this.canvas = canvas;
    this.stack = stack;
    this.frameBox = frameBox;
    this.context = canvas.getContext('2d');
    this.zoom = 1;
    this.fit = false;
    this.pixels = new FramePixels();
    this.drawnFrame = -1; // number of the newest frame on the canvas
    this.onResize = () => {};
    window.addEventListener('resize', () => this.layout());
    // The frame box fits the picture; "fit" fills the room around it.
    new ResizeObserver(() => this.fit && this.layout()).observe(frameBox.parentElement);
  }

  setSize(width, height) {
    if (this.canvas.width === width && this.canvas.height === height) return false;
    this.canvas.width = width;
    this.canvas.height = height;
    this.context = this.canvas.getContext('2d');
    this.context.imageSmoothingEnabled = false;
    this.pixels.redraw(this.context);
    this.layout();
    return true;
  }

  setZoom(choice) {
    this.fit = choice === 'fit';
    if (!this.fit) this.zoom = Number(choice);
    this.layout();
  }

  // One frame pixel is one device pixel at zoom 1.
  layout() {
    const ratio = window.devicePixelRatio || 1;
    if (this.fit && this.canvas.width > 0) {
      const room = Math.max(this.frameBox.parentElement.clientWidth - 2, 100);
      this.zoom = Math.min((room * ratio) / this.canvas.width, 4);
    }
    const width = (this.canvas.width / ratio) * this.zoom;
    const height = (this.canvas.height / ratio) * this.zoom;
    this.stack.style.width = `${width}px`;
    this.stack.style.height = `${height}px`;
    this.canvas.classList.toggle('enlarged', this.zoom > 1);
    this.onResize();
  }

  // Draws a binary frame message (frame-stream.js's readFrame) at once.
  drawFrame(frame) {
    const [width, height] = frame.header.size;
    this.setSize(width, height);
    this.pixels.draw(this.context, frame);
    this.drawnFrame = frame.header.frame;
  }

  // Frame pixels under a pointer event.
  framePoint(event) {
    const rect = this.canvas.getBoundingClientRect();
    return {
      x: ((event.clientX - rect.left) * this.canvas.width) / rect.width,
      y: ((event.clientY - rect.top) * this.canvas.height) / rect.height,
    };
  }

  // Frame pixels to CSS pixels relative to the canvas.
  cssScale() {
    const rect = this.canvas.getBoundingClientRect();
    return rect.width / Math.max(this.canvas.width, 1);
  }
}

// The instance under a frame point and the gauge pixel it maps to; gauges
// later in panel order are drawn on top, so they are found first.
export function hitInstance(instances, point) {
  for (let i = instances.length - 1; i >= 0; --i) {
    const instance = instances[i];
    if (!instance.box || !instance.size) continue;
    const [x, y, width, height] = instance.box;
    if (point.x < x || point.y < y || point.x >= x + width || point.y >= y + height) continue;
    return {
      instance,
      x: Math.floor(((point.x - x) * instance.size[0]) / width),
      y: Math.floor(((point.y - y) * instance.size[1]) / height),
    };
  }
  return null;
}

// The host's cursor numbers as CSS cursors.
const knobLeft =
  "url(\"data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='24' height='24'%3E%3Cpath d='M17 6a8 8 0 1 0 2 9' fill='none' stroke='%23000' stroke-width='4'/%3E%3Cpath d='M17 6a8 8 0 1 0 2 9' fill='none' stroke='%23fff' stroke-width='2'/%3E%3Cpath d='M13 2l6 4-6 4z' fill='%23fff' stroke='%23000'/%3E%3C/svg%3E\") 12 12";
const knobRight =
  "url(\"data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='24' height='24'%3E%3Cpath d='M7 6a8 8 0 1 1-2 9' fill='none' stroke='%23000' stroke-width='4'/%3E%3Cpath d='M7 6a8 8 0 1 1-2 9' fill='none' stroke='%23fff' stroke-width='2'/%3E%3Cpath d='M11 2l-6 4 6 4z' fill='%23fff' stroke='%23000'/%3E%3C/svg%3E\") 12 12";

export function cssCursor(number) {
  switch (number) {
    case 1:
      return `${knobLeft}, w-resize`;
    case 2:
      return `${knobRight}, e-resize`;
    case 5:
      return 'pointer';
    default:
      return 'default';
  }
}

// What a hover answer says, on the picture: its cursor and tooltip.
export function showHoverAnswer(canvas, tooltip, answer) {
  canvas.style.cursor = cssCursor(answer.cursor);
  canvas.dataset.cursor = answer.cursor;
  const text = answer.tooltip_text ?? (answer.tooltip_id ? `tooltip ${answer.tooltip_id}` : null);
  tooltip.hidden = text === null;
  if (text !== null) tooltip.textContent = text;
}
