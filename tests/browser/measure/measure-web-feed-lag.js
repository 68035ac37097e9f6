// How far the served gauges lag FlightGear's web server, both ways, against a
// running FlightGear (FLIGHTGEAR=http://127.0.0.1:8080, started with
// --httpd=8080): the altimeter setting is set over FlightGear's own HTTP
// interface (POST /json/...) and timed until serve's event stream reports
// the new variable; then the altimeter knob is pressed through /api/mouse and
// timed until the write is confirmed. FlightGear's own frame rate, printed,
// bounds both.
import http from 'node:http';
import path from 'node:path';
import { demoPanel, gaugesDir, repoRoot, startServe } from '../support/serve.js';

const flightgear = process.env.FLIGHTGEAR;
if (!flightgear) {
  console.error('measure-web-feed-lag: set FLIGHTGEAR to a running FlightGear web server (http://HOST:PORT)');
  process.exit(2);
}
const samples = Number(process.env.MEASURE_SAMPLES || 20);
const mapping = path.join(repoRoot, 'examples/flightgear/panel-vars.xml');
const setting = '/instrumentation/altimeter/setting-inhg';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function request(url, method = 'GET', body = null) {
  return new Promise((resolve, reject) => {
    const sent = http.request(url, { method, headers: body ? { 'Content-Type': 'application/json' } : {} }, (answer) => {
      let text = '';
      answer.setEncoding('utf8');
      answer.on('data', (chunk) => (text += chunk));
      answer.on('end', () => resolve(text));
    });
    sent.on('error', reject);
    sent.end(body ? JSON.stringify(body) : undefined);
  });
}

// Calls on(name, data, now) for every message of the stream.
function listen(url, on) {
  const stream = http.get(new URL('/api/events', url), (response) => {
    let pending = '';
    response.setEncoding('utf8');
    response.on('data', (chunk) => {
      pending += chunk;
      let end;
      while ((end = pending.indexOf('\n\n')) >= 0) {
        const message = pending.slice(0, end);
        pending = pending.slice(end + 2);
        const name = /^event: (.*)$/m.exec(message);
        const data = /^data: (.*)$/m.exec(message);
        if (name && data) on(name[1], JSON.parse(data[1]), performance.now());
      }
    });
  });
  return () => stream.destroy();
}

function summary(lags) {
  lags.sort((a, b) => a - b);
  const at = (share) => lags[Math.min(lags.length - 1, Math.floor(share * lags.length))];
  return `${String(lags.length).padStart(7)}  ${at(0.5).toFixed(1).padStart(9)}  ${at(0.95).toFixed(1).padStart(7)}` +
    `  ${lags[lags.length - 1].toFixed(1).padStart(6)}`;
}

const server = await startServe([demoPanel, '--gauges', gaugesDir, '--rate', '60', '--flightgear', flightgear,
  '--protocol', mapping]);
let waiting = null;
const stop = listen(server.url, (name, data, now) => {
  if (!waiting) return;
  if (name === 'variables' && waiting.inhg !== undefined && Math.abs(data.values['76'] - waiting.inhg) < 0.0005) {
    waiting.resolve(now);
    waiting = null;
  } else if (name === 'feed-write' && waiting.write && data.stage !== 'sent') {
    waiting.resolve(data.stage === 'confirmed' ? now : null);
    waiting = null;
  }
});
try {
  for (let tries = 0; tries < 100; ++tries) {
    const session = JSON.parse(await request(new URL('/api/session', server.url)));
    if (session.feed.state === 'live') break;
    await sleep(200);
  }
  const rate = JSON.parse(await request(`${flightgear}/json/sim/frame-rate`)).value;
  const changes = [];
  for (let i = 0; i < samples; ++i) {
    await sleep(100 + Math.random() * 100);
    const inhg = Number((29.5 + (i % 2) * 0.5 + i * 0.01).toFixed(2));
    const arrived = new Promise((resolve) => (waiting = { inhg, resolve }));
    const sent = performance.now();
    await request(`${flightgear}/json${setting}`, 'POST', { value: inhg });
    const shown = await Promise.race([arrived, sleep(5000).then(() => null)]);
    if (shown !== null) changes.push(shown - sent);
  }
  const writes = [];
  const press = { instance: 1, x: 60, y: 270 };
  for (let i = 0; i < samples; ++i) {
    await sleep(100 + Math.random() * 100);
    const confirmed = new Promise((resolve) => (waiting = { write: true, resolve }));
    const sent = performance.now();
    await request(new URL('/api/mouse', server.url), 'POST', { ...press, action: 'down' });
    await request(new URL('/api/mouse', server.url), 'POST', { ...press, action: 'up' });
    const answered = await Promise.race([confirmed, sleep(5000).then(() => null)]);
    if (answered !== null) writes.push(answered - sent);
  }
  console.log(`FlightGear's web server at ${flightgear} (${rate} frames a second), serve at 60 frames a second`);
  console.log('lag                              samples  median ms  95th ms  max ms');
  console.log(`property set -> page's variables  ${summary(changes)}`);
  console.log(`knob pressed -> write confirmed   ${summary(writes)}`);
} finally {
  stop();
  await server.stop();
}
