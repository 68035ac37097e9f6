// A screen: one window of the panel filling the browser's window, for a
// cockpit's monitor or a tablet. Its picture comes from the window's event
// stream; the pointer, a finger or a pen clicks, holds (a held knob repeats)
// and, with a mouse, hovers. It reconnects by itself when the stream or the
// server goes away.

import { getJson, postJson, Sequence, Throttle } from './api.js';
import { FeedView } from './feed-view.js';
import { FramePixels, openFrameStream } from './frame-stream.js';
import { hitInstance, showHoverAnswer } from './picture.js';

const canvas = document.getElementById('screen');
const tooltip = document.getElementById('screen-tooltip');
const statusNote = document.getElementById('screen-status');
const feed = new FeedView(null, document.getElementById('screen-feed'));

// "/screen/NAME": the window as --window names it; none: the first.
const named = decodeURIComponent(location.pathname.replace(/^\/screen\/?/, ''));
const query = named ? `?window=${encodeURIComponent(named)}` : '';

// What the screen has shown, read by the browser tests.
const stats = { framesShown: 0, connects: 0, drawnFrame: -1 };
window.screenStats = stats;

let session = null;
let readOnly = false;
let context = canvas.getContext('2d');
const pixels = new FramePixels();

// ---- the picture, letterboxed

function showStatus(text) {
  statusNote.hidden = text === null;
  if (text !== null) statusNote.textContent = text;
}

function layout() {
  if (!canvas.width || !canvas.height) return;
  const scale = Math.min(window.innerWidth / canvas.width, window.innerHeight / canvas.height);
  // Whole CSS pixels, never wider or taller than the window: no scroll bars.
  canvas.style.width = `${Math.floor(canvas.width * scale)}px`;
  canvas.style.height = `${Math.floor(canvas.height * scale)}px`;
}

function setSize([width, height]) {
  if (canvas.width === width && canvas.height === height) return;
  canvas.width = width;
  canvas.height = height;
  context = canvas.getContext('2d');
  pixels.redraw(context);
  layout();
}

window.addEventListener('resize', layout);

// A frame's changed pixels, put on the canvas as it comes.
function drawFrame(frame) {
  setSize(frame.header.size);
  pixels.draw(context, frame);
  stats.drawnFrame = frame.header.frame;
  stats.framesShown += 1;
}

function framePoint(event) {
  const rect = canvas.getBoundingClientRect();
  return {
    x: ((event.clientX - rect.left) * canvas.width) / rect.width,
    y: ((event.clientY - rect.top) * canvas.height) / rect.height,
  };
}

// ---- input: one pointer at a time, as the simulator has one mouse

const buttons = new Sequence();
let pressed = null; // {pointerId, hit}
let hovered = null;

function sendButton(hit, action) {
  const body = { instance: hit.instance.instance, x: hit.x, y: hit.y, action };
  return buttons.run(() => postJson('/api/mouse', body)).catch((error) => showStatus(`${action}: ${error.message}`));
}

const hoverSender = new Throttle(async (hit) => {
  const answer = await postJson('/api/mouse', { instance: hit.instance.instance, x: hit.x, y: hit.y, action: 'hover' });
  if (hovered && hovered.instance === hit.instance) showHover(answer);
});

function showHover(answer) {
  showHoverAnswer(canvas, tooltip, answer);
}

function clearHover() {
  hovered = null;
  canvas.style.cursor = 'default';
  canvas.dataset.cursor = '';
  tooltip.hidden = true;
}

function release(event) {
  if (!pressed || (event && event.pointerId !== pressed.pointerId)) return;
  sendButton(pressed.hit, 'up');
  pressed = null;
}

canvas.addEventListener('pointerdown', (event) => {
  event.preventDefault();
  if (readOnly || !session || pressed || (event.pointerType === 'mouse' && event.button !== 0)) return;
  const hit = hitInstance(session.instances || [], framePoint(event));
  if (!hit) return;
  pressed = { pointerId: event.pointerId, hit };
  canvas.setPointerCapture(event.pointerId);
  sendButton(hit, 'down');
});
canvas.addEventListener('pointerup', release);
canvas.addEventListener('pointercancel', release);
canvas.addEventListener('lostpointercapture', release);
canvas.addEventListener('pointermove', (event) => {
  if (readOnly || !session || pressed || event.pointerType !== 'mouse') return;
  const hit = hitInstance(session.instances || [], framePoint(event));
  tooltip.style.left = `${Math.min(event.clientX + 14, window.innerWidth - (tooltip.offsetWidth || 120) - 4)}px`;
  tooltip.style.top = `${Math.min(event.clientY + 18, window.innerHeight - 28)}px`;
  if (!hit) return clearHover();
  if (hovered && hovered.instance !== hit.instance) clearHover();
  hovered = hit;
  hoverSender.push(hit);
});
canvas.addEventListener('pointerleave', (event) => {
  if (event.pointerType === 'mouse') clearHover();
});
// A long press is a hold, not the browser's menu.
canvas.addEventListener('contextmenu', (event) => event.preventDefault());

// ---- the stream, and coming back after losing it

let events = null;
let retryDelay = 1000;
let lastHeard = Date.now();

function retry(text) {
  if (events) events.close();
  events = null;
  showStatus(`${text}; trying again…`);
  setTimeout(connect, retryDelay);
  retryDelay = Math.min(retryDelay * 2, 10000);
}

async function connect() {
  try {
    readOnly = Boolean((await getJson('/api/windows')).read_only);
    const first = await getJson(`/api/session${query}`);
    session = first;
    setSize(first.size);
    feed.show(first.feed || null);
  } catch (error) {
    retry(String(error.message || error));
    return;
  }
  document.title = `${named || session.source} · panel-host`;
  listen();
}

function listen() {
  const heard = () => (lastHeard = Date.now());
  const socket = openFrameStream(`/api/events${query}`, {
    onOpen: () => {
      heard();
      retryDelay = 1000;
      stats.connects += 1;
      showStatus(null);
    },
    onClose: () => {
      if (events === socket) retry('the panel closed the stream');
    },
    onFrame: (frame) => {
      heard();
      drawFrame(frame);
    },
    onEvent: (name, data) => {
      heard();
      if (name === 'feed') feed.show(data);
      if (name !== 'session') return;
      session = data;
      setSize(session.size);
    },
    onError: (error) => showStatus(`picture: ${error.message || error}`),
  });
  events = socket;
}

// A quiet panel sends nothing the page can see (heartbeats are comments): when
// nothing came for a while, ask the server whether it is still there, and start
// again when it is not (a tablet that slept, a network that dropped silently).
setInterval(async () => {
  if (!events || Date.now() - lastHeard < 10000) return;
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), 4000);
  try {
    const response = await fetch('/api/windows', { cache: 'no-store', signal: abort.signal });
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    lastHeard = Date.now();
  } catch {
    retry('lost the panel');
  } finally {
    clearTimeout(timer);
  }
}, 5000);

connect();
