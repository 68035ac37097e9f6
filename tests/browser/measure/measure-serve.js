// Measures `panel-host serve` with the demo panel: server CPU as a share of
// one core, bytes the page receives per second, frames the page shows per
// second and how often its canvas really changes (its pixels read and
// compared at every animation frame), at 18 and 60 frames per second,
// animating and steady, and at 60 animating with eight more clients
// reading every message: event streams (Server-Sent Events), then screens
// (WebSockets with binary frames).
import { readFileSync } from 'node:fs';
import os from 'node:os';
import { chromium } from '@playwright/test';
import { chromiumArgs } from '../playwright.config.js';
import { demoPanel, gaugesDir, startServe } from '../support/serve.js';

const seconds = Number(process.env.MEASURE_SECONDS || 10);
const warmUp = 2;
const ticksPerSecond = 100; // getconf CLK_TCK on Linux

// serve is a supervisor and the worker it started: the worker does the work.
function worker(pid) {
  const children = readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim().split(/\s+/);
  return children[0] ? Number(children[0]) : pid;
}

function cpuTicks(pid) {
  const stat = readFileSync(`/proc/${worker(pid)}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return Number(fields[11]) + Number(fields[12]); // utime, stime
}

// Moves every variable of the session along its own sine over its range,
// `rate` times a second: a few requests may be under way at once, so that
// one answered late (after the panel's next frame) costs no update.
function animate(url, variables, rate) {
  const started = Date.now();
  let underWay = 0;
  const timer = setInterval(async () => {
    if (underWay >= 4) return;
    underWay += 1;
    const t = (Date.now() - started) / 1000;
    const values = {};
    variables.forEach((v, i) => {
      const phase = 0.5 + 0.5 * Math.sin(t * (0.4 + 0.13 * i) + i);
      values[v.id] = v.min + phase * (v.max - v.min);
    });
    try {
      await fetch(new URL('/api/variables', url), {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(values),
      });
    } finally {
      underWay -= 1;
    }
  }, 1000 / rate);
  return () => clearInterval(timer);
}

// Counts, at every animation frame, whether the picture's pixels differ from
// the last animation frame's.
function sampleCanvas() {
  const canvas = document.getElementById('picture');
  const context = canvas.getContext('2d');
  const counts = { animationFrames: 0, canvasChanges: 0 };
  window.canvasSamples = counts;
  let last = null;
  const sample = () => {
    const pixels = new Uint32Array(context.getImageData(0, 0, canvas.width, canvas.height).data.buffer);
    if (last && last.length === pixels.length) {
      for (let i = 0; i < pixels.length; ++i)
        if (pixels[i] !== last[i]) {
          counts.canvasChanges += 1;
          break;
        }
    }
    last = pixels;
    counts.animationFrames += 1;
    requestAnimationFrame(sample);
  };
  requestAnimationFrame(sample);
}

// More clients that read every byte and show nothing: event streams (JSON
// frames with PNG regions) or screens (WebSockets with binary frames, as the
// page and the screen pages take them). stop() ends them.
function extraClients(url, count, kind) {
  const abort = new AbortController();
  const sockets = [];
  for (let i = 0; i < count; ++i) {
    if (kind === 'screens') {
      const address = new URL('/api/events?frames=binary', url);
      address.protocol = 'ws:';
      const socket = new WebSocket(address);
      socket.binaryType = 'arraybuffer';
      socket.onmessage = () => {};
      sockets.push(socket);
      continue;
    }
    fetch(new URL('/api/events', url), { signal: abort.signal })
      .then(async (response) => {
        for await (const chunk of response.body) void chunk;
      })
      .catch(() => {});
  }
  return () => {
    abort.abort();
    for (const socket of sockets) socket.close();
  };
}

async function measure(browser, rate, animated, extra = 0, kind = 'event streams') {
  const server = await startServe([demoPanel, '--gauges', gaugesDir, '--rate', String(rate)]);
  const page = await browser.newPage({ viewport: { width: 1600, height: 1000 } });
  let stop = () => {};
  let stopClients = () => {};
  try {
    await page.goto(server.url);
    await page.waitForFunction(() => window.panelStats && window.panelStats.framesShown > 0);
    await page.evaluate(sampleCanvas);
    stopClients = extraClients(server.url, extra, kind);
    if (animated) {
      const session = await (await fetch(new URL('/api/session', server.url))).json();
      stop = animate(server.url, session.variables, rate);
    }
    await page.waitForTimeout(warmUp * 1000);
    const pageBefore = await page.evaluate(() => ({ ...window.panelStats, ...window.canvasSamples }));
    const ticksBefore = cpuTicks(server.pid);
    const wallBefore = performance.now();
    await page.waitForTimeout(seconds * 1000);
    const pageAfter = await page.evaluate(() => ({ ...window.panelStats, ...window.canvasSamples }));
    const ticksAfter = cpuTicks(server.pid);
    const elapsed = (performance.now() - wallBefore) / 1000;
    return {
      rate,
      panel: animated ? 'animating' : 'steady',
      extra,
      kind,
      cpu: (ticksAfter - ticksBefore) / ticksPerSecond / elapsed,
      bytesPerSecond: (pageAfter.bytes - pageBefore.bytes) / elapsed,
      framesReceived: (pageAfter.framesReceived - pageBefore.framesReceived) / elapsed,
      framesShown: (pageAfter.framesShown - pageBefore.framesShown) / elapsed,
      canvasChanges: (pageAfter.canvasChanges - pageBefore.canvasChanges) / elapsed,
      animationFrames: (pageAfter.animationFrames - pageBefore.animationFrames) / elapsed,
    };
  } finally {
    stop();
    stopClients();
    await page.close();
    await server.stop();
  }
}

const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: chromiumArgs });
const results = [];
try {
  for (const rate of [18, 60]) for (const animated of [true, false]) results.push(await measure(browser, rate, animated));
  results.push(await measure(browser, 60, true, 8, 'event streams'));
  results.push(await measure(browser, 60, true, 8, 'screens'));
} finally {
  await browser.close();
}

// The machine's load matters: a loaded machine starves both the server and the browser.
const load = os.loadavg().map((l) => l.toFixed(1)).join(' ');
console.log(`panel-host serve (${process.env.PANEL_HOST}), demo panel, ${seconds} s each after ${warmUp} s warm-up`);
console.log(`${os.cpus().length} cores, load average ${load}`);
// CPU per frame sent hardly depends on the load; times the rate it projects
// the share of a core that serving every frame would take on an idle machine.
console.log(
  'rate  panel      clients               server CPU (one core)  CPU ms/frame sent  projected at rate  KiB/s sent  frames/s received  frames/s shown  canvas changes/s  animation frames/s',
);
for (const r of results) {
  const perFrame = r.framesReceived > 0 ? ((r.cpu * 1000) / r.framesReceived).toFixed(1) : '-';
  console.log(
    [
      String(r.rate).padStart(4),
      r.panel.padEnd(9),
      (r.extra ? `1+${r.extra} ${r.kind}` : '1').padEnd(20),
      `${(r.cpu * 100).toFixed(1).padStart(19)} %`,
      perFrame.padStart(17),
      (r.framesReceived > 0 ? `${((r.cpu / r.framesReceived) * r.rate * 100).toFixed(0)} %` : '-').padStart(17),
      (r.bytesPerSecond / 1024).toFixed(1).padStart(10),
      r.framesReceived.toFixed(1).padStart(17),
      r.framesShown.toFixed(1).padStart(14),
      r.canvasChanges.toFixed(1).padStart(16),
      r.animationFrames.toFixed(1).padStart(18),
    ].join('  '),
  );
}
