// The live panel page: wires the picture, the panels and the event stream.

import { getJson, postJson, Sequence, Throttle } from './api.js';
import { EventLog } from './event-log.js';
import { FeedView } from './feed-view.js';
import { FaultMarks } from './fault-marks.js';
import { Inspector, StateStore } from './inspector.js';
import { CalibrationOverlay, MouseOverlay } from './overlay.js';
import { openFrameStream } from './frame-stream.js';
import { hitInstance, Picture, showHoverAnswer } from './picture.js';
import { ReplayBar } from './replay-bar.js';
import { ScriptBox } from './script-box.js';
import { Switches } from './switches.js';
import { VariablesPanel } from './variables.js';
import { ServedWindows } from './windows.js';

const $ = (id) => document.getElementById(id);

// What the page has shown and received, read by the measuring script.
const stats = { framesReceived: 0, framesShown: 0, bytes: 0, messages: 0 };
window.panelStats = stats;

let session = null;
const windows = new ServedWindows($('window-choice'), $('window-select'), $('screen-link'));
const picture = new Picture($('picture'), $('picture-stack'), $('picture-frame'));
const overlay = new CalibrationOverlay($('overlay-canvas'), picture);
const mouseOverlay = new MouseOverlay($('mouse-canvas'), picture);
const store = new StateStore();
const inspector = new Inspector($('inspector'), store);
const log = new EventLog($('log'));
const feedView = new FeedView($('feed-status'), $('feed-cover'));
const faultMarks = new FaultMarks($('fault-marks'));
const variableSender = new Throttle(
  (values) => postJson('/api/variables', values),
  (older, newer) => ({ ...older, ...newer }),
  (error) => notify(String(error.message || error), 'error'),
);
const variables = new VariablesPanel($('variables'), (values) => variableSender.push(values));
const switches = new Switches($('night'), $('failures'), (text) => notify(text, 'error'));
new ScriptBox($('script-text'), $('script-run'), $('script-output'));
const replay = new ReplayBar(
  {
    bar: $('replay-bar'),
    play: $('replay-play'),
    seek: $('replay-seek'),
    time: $('replay-time'),
    speed: $('replay-speed'),
    loop: $('replay-loop'),
  },
  (request) => postJson('/api/replay', request),
  (text) => notify(`replay: ${text}`, 'error'),
);

picture.onResize = () => {
  overlay.draw();
  mouseOverlay.draw();
};

// ---- faults: each told once, in the log and as a notice

const faultsTold = new Map(); // message: instance

function logFault(fault) {
  if (faultsTold.has(fault.message)) return;
  faultsTold.set(fault.message, fault.instance);
  log.fault(fault);
  notify(`${fault.message}; it runs again when its module file is replaced`, 'error');
}

// ---- notices and status

function notify(text, kind = 'info', seconds = kind === 'error' ? 0 : 8) {
  const item = document.createElement('div');
  item.className = `notice notice-${kind}`;
  item.setAttribute('role', kind === 'error' ? 'alert' : 'status');
  const message = document.createElement('span');
  message.textContent = text;
  const close = document.createElement('button');
  close.type = 'button';
  close.className = 'notice-close';
  close.setAttribute('aria-label', 'Dismiss');
  close.textContent = '×';
  close.addEventListener('click', () => item.remove());
  item.append(message, close);
  $('notices').append(item);
  while ($('notices').childElementCount > 4) $('notices').firstElementChild.remove();
  if (seconds > 0) setTimeout(() => item.remove(), seconds * 1000);
}

function setConnection(state, text) {
  $('connection').dataset.state = state;
  $('connection').textContent = text;
}

// ---- the session: layout, variables, switches

function applySession(next) {
  session = next;
  const instances = session.instances || [];
  let name = String(session.source || '').split('/').pop();
  if (!/\.cfg$/i.test(name) && instances.length === 1) name += ` ${instances[0].gauge}`;
  $('source').textContent = name;
  document.title = `${name} · panel-host`;
  const [width, height] = session.size;
  picture.setSize(width, height);
  variables.setVariables(session.variables || []);
  switches.setSession(session);
  overlay.setInstances(session.instances || []);
  mouseOverlay.setInstances(session.instances || []);
  inspector.setInstances(session.instances || []);
  faultMarks.show(session.size, instances);
  // A fault told before this page connected (or while a new worker started).
  for (const instance of instances) if (instance.fault) logFault({ ...instance.fault, time: null });
  // A gauge running again may fault again, and that is told again.
  const running = new Set(instances.filter((i) => !i.problem).map((i) => i.instance));
  for (const [message, instance] of faultsTold) if (running.has(instance)) faultsTold.delete(message);
  fillGaugeList(session.instances || []);
  feedView.show(session.feed || null);
}

function gaugeLabel(instance) {
  const missing = instance.problem ? ' (not running)' : '';
  return `#${instance.instance} ${instance.module}!${instance.gauge}${missing}`;
}

function fillGaugeList(instances) {
  const select = $('gauge-select');
  const wanted = instances.map((i) => `${i.instance}:${gaugeLabel(i)}`).join('|');
  if (select.dataset.list !== wanted) {
    select.dataset.list = wanted;
    const chosen = inspector.instance;
    select.replaceChildren(
      ...instances.map((instance) => new Option(gaugeLabel(instance), instance.instance)),
    );
    const keep = instances.some((i) => i.instance === chosen) ? chosen : instances[0]?.instance ?? null;
    if (keep !== null) select.value = keep;
    selectGauge(keep);
  }
}

function selectGauge(instance) {
  inspector.select(instance);
  if (instance !== null) $('gauge-select').value = instance;
}

$('gauge-select').addEventListener('change', (event) => selectGauge(Number(event.target.value)));
// The zoom chosen last time on this machine.
const savedZoom = localStorage.getItem('panel-host.zoom');
if (savedZoom && [...$('zoom').options].some((o) => o.value === savedZoom)) $('zoom').value = savedZoom;
picture.setZoom($('zoom').value);
$('zoom').addEventListener('change', (event) => {
  localStorage.setItem('panel-host.zoom', event.target.value);
  picture.setZoom(event.target.value);
});
$('overlay').addEventListener('change', (event) => overlay.setVisible(event.target.checked));
$('mouse-overlay').addEventListener('change', (event) => mouseOverlay.setVisible(event.target.checked));
$('log-clear').addEventListener('click', () => log.clear());

// ---- the mouse on the picture

const canvas = picture.canvas;
const tooltip = $('tooltip');
const mouseSequence = new Sequence();
let pointer = null; // the latest hit under the pointer
let pressed = null; // the hit a "down" was sent for

const hoverSender = new Throttle(async (hit) => {
  const answer = await postJson('/api/mouse', { instance: hit.instance.instance, x: hit.x, y: hit.y, action: 'hover' });
  if (pointer && pointer.instance === hit.instance) showHover(answer);
});

function showHover(answer) {
  showHoverAnswer(canvas, tooltip, answer);
}

function clearHover() {
  canvas.style.cursor = 'default';
  canvas.dataset.cursor = '';
  tooltip.hidden = true;
}

// Fixed to the window, so the picture's scroll box does not clip it.
function placeTooltip(clientX, clientY) {
  const width = tooltip.offsetWidth || 120;
  tooltip.style.left = `${Math.min(clientX + 14, window.innerWidth - width - 4)}px`;
  tooltip.style.top = `${Math.min(clientY + 18, window.innerHeight - 28)}px`;
}

function sendButton(hit, action) {
  const body = { instance: hit.instance.instance, x: hit.x, y: hit.y, action };
  return mouseSequence
    .run(() => postJson('/api/mouse', body))
    .catch((error) => notify(`mouse ${action}: ${error.message}`, 'error'));
}

function release() {
  if (pressed === null) return;
  sendButton(pressed, 'up');
  pressed = null;
}

// The pointer (or the keyboard's crosshair) over a frame point.
function hoverAt(point, clientX, clientY) {
  if (!session || windows.readOnly) return;
  const hit = hitInstance(session.instances || [], point);
  placeTooltip(clientX, clientY);
  if (!hit) {
    leave();
    return;
  }
  $('pointer-info').textContent = `${gaugeLabel(hit.instance)} at ${hit.x}, ${hit.y}`;
  if (pointer && pointer.instance !== hit.instance) clearHover();
  pointer = hit;
  hoverSender.push(hit);
}

function pressAt(point) {
  const hit = session && !windows.readOnly && hitInstance(session.instances || [], point);
  if (!hit) return false;
  selectGauge(hit.instance.instance);
  release();
  pressed = hit;
  sendButton(hit, 'down');
  return true;
}

function leave() {
  release();
  pointer = null;
  $('pointer-info').textContent = '';
  clearHover();
}

canvas.addEventListener('pointermove', (event) => hoverAt(picture.framePoint(event), event.clientX, event.clientY));
canvas.addEventListener('pointerdown', (event) => {
  if (event.button !== 0 || !pressAt(picture.framePoint(event))) return;
  event.preventDefault();
  canvas.focus({ preventScroll: true });
  canvas.setPointerCapture(event.pointerId);
});
canvas.addEventListener('pointerup', release);
canvas.addEventListener('pointercancel', release);
canvas.addEventListener('lostpointercapture', release);
canvas.addEventListener('pointerleave', leave);

// The keyboard on the focused picture: arrows move a crosshair (Shift: farther),
// Page Up/Down jump between gauges, Enter or Space press where it is.
const crosshair = $('crosshair');
let keyPoint = null; // frame pixels

function gaugeCentre(instance) {
  const [x, y, width, height] = instance.box;
  return { x: x + width / 2, y: y + height / 2 };
}

function moveCrosshair(point) {
  keyPoint = {
    x: Math.min(Math.max(point.x, 0), canvas.width - 1),
    y: Math.min(Math.max(point.y, 0), canvas.height - 1),
  };
  const scale = picture.cssScale();
  crosshair.hidden = false;
  crosshair.style.left = `${keyPoint.x * scale}px`;
  crosshair.style.top = `${keyPoint.y * scale}px`;
  const rect = canvas.getBoundingClientRect();
  hoverAt(keyPoint, rect.left + keyPoint.x * scale, rect.top + keyPoint.y * scale);
}

canvas.addEventListener('keydown', (event) => {
  if (!session || !(session.instances || []).length) return;
  const instances = session.instances;
  const current = instances.findIndex((i) => i.instance === inspector.instance);
  const step = (event.shiftKey ? 16 : 2) / Math.max(picture.cssScale(), 0.25);
  const point = keyPoint || gaugeCentre(instances[Math.max(current, 0)]);
  const moves = {
    ArrowLeft: [-step, 0],
    ArrowRight: [step, 0],
    ArrowUp: [0, -step],
    ArrowDown: [0, step],
  };
  if (moves[event.key]) {
    moveCrosshair({ x: point.x + moves[event.key][0], y: point.y + moves[event.key][1] });
  } else if (event.key === 'PageDown' || event.key === 'PageUp') {
    const next = (Math.max(current, 0) + (event.key === 'PageDown' ? 1 : instances.length - 1)) % instances.length;
    selectGauge(instances[next].instance);
    moveCrosshair(gaugeCentre(instances[next]));
  } else if (event.key === 'Enter' || event.key === ' ') {
    if (!keyPoint) moveCrosshair(point);
    if (!event.repeat) pressAt(keyPoint);
  } else {
    return;
  }
  event.preventDefault();
});
canvas.addEventListener('keyup', (event) => {
  if (event.key === 'Enter' || event.key === ' ') release();
});
canvas.addEventListener('blur', () => {
  crosshair.hidden = true;
  keyPoint = null;
  leave();
});

// ---- the event stream

function count(bytes) {
  stats.messages += 1;
  stats.bytes += bytes;
}

// The window's stream: a WebSocket with binary frames; on losing it, start
// again from the session after a moment.
function listen() {
  const handlers = new Map();
  const on = (name, handle) => handlers.set(name, handle);
  openFrameStream(windows.path('/api/events'), {
    onOpen: () => setConnection('live', 'live'),
    onClose: () => {
      setConnection('closed', 'disconnected');
      setTimeout(connect, 1000);
    },
    onFrame: (frame, bytes) => {
      count(bytes);
      stats.framesReceived += 1;
      const message = frame.header;
      picture.drawFrame(frame);
      store.apply(message.time, message.instances || []);
      if ((message.instances || []).some((i) => i.instance === inspector.instance)) inspector.dirty = true;
      lastFrame = message;
    },
    onEvent: (name, data, bytes) => {
      count(bytes);
      const handle = handlers.get(name);
      if (!handle) return;
      try {
        handle(data);
      } catch (error) {
        notify(`${name}: ${error.message || error}`, 'error');
      }
    },
    onError: (error) => notify(`stream: ${error.message || error}`, 'error'),
  });
  on('variables', (message) => variables.showValues(message.values || {}));
  on('keys', (message) => log.keys(message));
  on('callback', (message) => log.callback(message));
  on('session', (message) => applySession(message));
  on('reload', (message) => {
    if (message.error) notify(`reload of ${message.module} failed: ${message.error}`, 'error');
    else notify(`reloaded ${message.module}`, 'success');
  });
  on('fault', (message) => logFault(message));
  on('feed', (message) => feedView.show(message));
  on('feed-write', (message) => log.write(message));
  on('replay', (message) => replay.show(message));
  on('replay-error', (message) => notify(`replay: ${message.error}`, 'error'));
}

// ---- once per animation frame: count what is shown, refresh the inspector

let lastFrame = null;
let shownFrame = -1;
let sample = { at: performance.now(), shown: 0, bytes: 0 };
let readout = '';
let readoutAt = 0;

function tick(now) {
  if (picture.drawnFrame !== shownFrame) {
    shownFrame = picture.drawnFrame;
    stats.framesShown += 1;
  }
  inspector.render();
  if (now - sample.at >= 1000) {
    const seconds = (now - sample.at) / 1000;
    const fps = (stats.framesShown - sample.shown) / seconds;
    const rate = (stats.bytes - sample.bytes) / seconds / 1024;
    readout = `${fps.toFixed(0)} fps shown · ${rate.toFixed(1)} KiB/s`;
    sample = { at: now, shown: stats.framesShown, bytes: stats.bytes };
  }
  // A few times a second: each new text lays the page out again.
  if (now - readoutAt >= 250) {
    readoutAt = now;
    const frame = lastFrame ? `frame ${lastFrame.frame} · ${store.now().toFixed(1)} s · ` : '';
    const text = `${frame}${readout}`;
    if ($('frame-info').textContent !== text) $('frame-info').textContent = text;
  }
  requestAnimationFrame(tick);
}

// ---- start

async function connect() {
  try {
    await windows.load();
    windows.applyReadOnly($('read-only'), [$('night').parentElement, $('variables-panel'), $('failures-panel'), $('replay-bar')], [$('script-panel')]);
    applySession(await getJson(windows.path('/api/session')));
    replay.show(await getJson('/api/replay').catch(() => null));
  } catch (error) {
    setConnection('closed', 'no session');
    setTimeout(connect, 3000);
    return;
  }
  listen();
}

connect();
requestAnimationFrame(tick);
