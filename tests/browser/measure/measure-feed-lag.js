// How far the served gauges lag a FlightGear feed: a record with a new
// altitude goes out over UDP, and the time until the event stream reports the
// frame that shows it is the lag. Records are sent at random moments within
// the frame, as a simulator's would arrive, at 18 and 60 frames per second.
import dgram from 'node:dgram';
import http from 'node:http';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { demoPanel, gaugesDir, repoRoot, startServe } from '../support/serve.js';

const samples = Number(process.env.MEASURE_SAMPLES || 60);
const protocol = path.join(repoRoot, 'examples/flightgear/panel-vars.xml');
const capture = readFileSync(path.join(repoRoot, 'examples/flightgear/flight1.raw'), 'utf8').split('\n');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The capture's first record with its altitude field (the 9th, feet) replaced.
function recordWithAltitude(feet) {
  const fields = capture[0].split(',');
  fields[8] = feet.toFixed(2);
  return `${fields.join(',')}\n`;
}

// Calls onVariables(values, now) for every `variables` message of the stream.
function listen(url, onVariables) {
  const request = http.get(new URL('/api/events', url), (response) => {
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
        if (name && data && name[1] === 'variables') onVariables(JSON.parse(data[1]).values, performance.now());
      }
    });
  });
  return () => request.destroy();
}

async function measure(rate) {
  const server = await startServe([demoPanel, '--gauges', gaugesDir, '--rate', String(rate), '--flightgear',
    'udp:127.0.0.1:0', '--protocol', protocol]);
  const socket = dgram.createSocket('udp4');
  let waiting = null;
  const stop = listen(server.url, (values, now) => {
    if (waiting && Math.abs(values['74'] - waiting.feet) < 0.01) {
      waiting.resolve(now);
      waiting = null;
    }
  });
  try {
    let port = 0;
    for (let tries = 0; tries < 100 && !port; ++tries) {
      const match = /listening for FlightGear on udp:127\.0\.0\.1:(\d+)/.exec(server.output().stderr);
      if (match) port = Number(match[1]);
      else await sleep(20);
    }
    await sleep(500);
    const lags = [];
    for (let i = 0; i < samples; ++i) {
      await sleep(50 + Math.random() * 60);
      const feet = 1000 + i * 7.25;
      const arrived = new Promise((resolve) => (waiting = { feet, resolve }));
      const sent = performance.now();
      socket.send(recordWithAltitude(feet), port, '127.0.0.1');
      const shown = await Promise.race([arrived, sleep(2000).then(() => null)]);
      if (shown !== null) lags.push(shown - sent);
    }
    lags.sort((a, b) => a - b);
    const at = (share) => lags[Math.min(lags.length - 1, Math.floor(share * lags.length))];
    return { rate, samples: lags.length, median: at(0.5), p95: at(0.95), max: lags[lags.length - 1] };
  } finally {
    stop();
    socket.close();
    await server.stop();
  }
}

console.log(`feed to frame lag of panel-host serve (${path.relative(repoRoot, demoPanel)}), ${samples} records each`);
console.log('rate  records  median ms  95th ms  max ms');
for (const rate of [18, 60]) {
  const r = await measure(rate);
  console.log(`${String(r.rate).padStart(4)}  ${String(r.samples).padStart(7)}  ${r.median.toFixed(1).padStart(9)}` +
    `  ${r.p95.toFixed(1).padStart(7)}  ${r.max.toFixed(1).padStart(6)}`);
}
