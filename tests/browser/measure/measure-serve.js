// Measures `panel-host serve` with the demo panel: server CPU as a share of
// one core, bytes the page receives per second, and frames the page shows
// per second, at 18 and 60 frames per second, animating and steady.
import { readFileSync } from 'node:fs';
import os from 'node:os';
import { chromium } from '@playwright/test';
import { chromiumArgs } from '../playwright.config.js';
import { demoPanel, gaugesDir, startServe } from '../support/serve.js';

const seconds = Number(process.env.MEASURE_SECONDS || 10);
const warmUp = 2;
const ticksPerSecond = 100; // getconf CLK_TCK on Linux

function cpuTicks(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return Number(fields[11]) + Number(fields[12]); // utime, stime
}

// Moves every variable of the session along its own sine over its range.
function animate(url, variables, rate) {
  const started = Date.now();
  let busy = false;
  const timer = setInterval(async () => {
    if (busy) return;
    busy = true;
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
      busy = false;
    }
  }, 1000 / rate);
  return () => clearInterval(timer);
}

async function measure(browser, rate, animated) {
  const server = await startServe([demoPanel, '--gauges', gaugesDir, '--rate', String(rate)]);
  const page = await browser.newPage({ viewport: { width: 1600, height: 1000 } });
  let stop = () => {};
  try {
    await page.goto(server.url);
    await page.waitForFunction(() => window.panelStats && window.panelStats.framesShown > 0);
    if (animated) {
      const session = await (await fetch(new URL('/api/session', server.url))).json();
      stop = animate(server.url, session.variables, rate);
    }
    await page.waitForTimeout(warmUp * 1000);
    const pageBefore = await page.evaluate(() => ({ ...window.panelStats }));
    const ticksBefore = cpuTicks(server.pid);
    const wallBefore = performance.now();
    await page.waitForTimeout(seconds * 1000);
    const pageAfter = await page.evaluate(() => ({ ...window.panelStats }));
    const ticksAfter = cpuTicks(server.pid);
    const elapsed = (performance.now() - wallBefore) / 1000;
    return {
      rate,
      panel: animated ? 'animating' : 'steady',
      cpu: (ticksAfter - ticksBefore) / ticksPerSecond / elapsed,
      bytesPerSecond: (pageAfter.bytes - pageBefore.bytes) / elapsed,
      framesReceived: (pageAfter.framesReceived - pageBefore.framesReceived) / elapsed,
      framesShown: (pageAfter.framesShown - pageBefore.framesShown) / elapsed,
    };
  } finally {
    stop();
    await page.close();
    await server.stop();
  }
}

const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: chromiumArgs });
const results = [];
try {
  for (const rate of [18, 60]) for (const animated of [true, false]) results.push(await measure(browser, rate, animated));
} finally {
  await browser.close();
}

// The machine's load matters: a loaded machine starves both the server and the browser.
const load = os.loadavg().map((l) => l.toFixed(1)).join(' ');
console.log(`panel-host serve (${process.env.PANEL_HOST}), demo panel, ${seconds} s each after ${warmUp} s warm-up`);
console.log(`${os.cpus().length} cores, load average ${load}`);
// CPU per frame sent hardly depends on the load; times the rate it projects
// the share of a core that serving every frame would take on an idle machine.
console.log('rate  panel      server CPU (one core)  CPU ms/frame sent  projected at rate  KiB/s sent  frames/s received  frames/s shown');
for (const r of results) {
  const perFrame = r.framesReceived > 0 ? ((r.cpu * 1000) / r.framesReceived).toFixed(1) : '-';
  console.log(
    [
      String(r.rate).padStart(4),
      r.panel.padEnd(9),
      `${(r.cpu * 100).toFixed(1).padStart(19)} %`,
      perFrame.padStart(17),
      (r.framesReceived > 0 ? `${((r.cpu / r.framesReceived) * r.rate * 100).toFixed(0)} %` : '-').padStart(17),
      (r.bytesPerSecond / 1024).toFixed(1).padStart(10),
      r.framesReceived.toFixed(1).padStart(17),
      r.framesShown.toFixed(1).padStart(14),
    ].join('  '),
  );
}
