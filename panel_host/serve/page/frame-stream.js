// A window's event stream as a WebSocket that takes binary frame messages:
// the pixels that changed, straight RGBA, put on the canvas as they are (no
// image to decode). The other messages come as text {"event", "data"}.

// A binary frame message: its JSON header and where its pixel runs start.
export function readFrame(buffer) {
  const length = new DataView(buffer).getUint32(0, true);
  const header = JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, 4, length)));
  return { header, buffer, runs: 4 + length };
}

// The picture the stream has sent, held whole, so that each frame's runs
// patch it and only the boxes they changed are put on the canvas.
export class FramePixels {
  constructor() {
    this.image = null;
  }

  // Applies `frame` and puts what it changed on `context`.
  draw(context, frame) {
    const [width, height] = frame.header.size;
    if (!this.image || this.image.width !== width || this.image.height !== height) {
      this.image = new ImageData(width, height);
    }
    const pixels = this.image.data;
    const bytes = new Uint8Array(frame.buffer);
    const view = new DataView(frame.buffer);
    let at = frame.runs;
    while (at + 8 <= bytes.length) {
      const first = view.getUint32(at, true);
      const count = view.getUint32(at + 4, true);
      at += 8;
      const end = at + count * 4;
      if (end > bytes.length || (first + count) * 4 > pixels.length) throw new Error('a pixel run lies outside the frame');
      pixels.set(bytes.subarray(at, end), first * 4);
      at = end;
    }
    for (const box of frame.header.regions) context.putImageData(this.image, 0, 0, box.x, box.y, box.width, box.height);
  }

  // Puts the whole picture again (a canvas resized to the same size starts blank).
  redraw(context) {
    if (this.image && this.image.width === context.canvas.width && this.image.height === context.canvas.height)
      context.putImageData(this.image, 0, 0);
  }
}

// Opens `path` (an /api/events path) as a WebSocket taking binary frames.
// `onFrame(frame)` gets each frame read, `onEvent(name, data, size)` each
// other message parsed; `onOpen()` and `onClose()` the connection's changes.
export function openFrameStream(path, { onFrame, onEvent, onOpen, onClose, onError }) {
  const url = new URL(path, location.href);
  url.protocol = location.protocol === 'https:' ? 'wss:' : 'ws:';
  url.searchParams.set('frames', 'binary');
  const socket = new WebSocket(url);
  socket.binaryType = 'arraybuffer';
  socket.addEventListener('open', () => onOpen());
  socket.addEventListener('close', () => onClose());
  socket.addEventListener('message', (event) => {
    try {
      if (typeof event.data === 'string') {
        const message = JSON.parse(event.data);
        onEvent(message.event, message.data, event.data.length);
      } else {
        onFrame(readFrame(event.data), event.data.byteLength);
      }
    } catch (error) {
      onError(error);
    }
  });
  return socket;
}
