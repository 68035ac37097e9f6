// Probes `panel-host serve` of the demo panel as an attacker would, on
// loopback, and measures what each probe costs: the answer, how long it took,
// and the server's resident memory (now and at its peak). One line per case
// of the server's threat model; the numbers in docs/serve-api.md's limits.
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import net from 'node:net';
import zlib from 'node:zlib';
import { demoPanel, gaugesDir, panelHost } from '../support/serve.js';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// serve is a supervisor and the worker it started: the worker holds the panel.
function worker(pid) {
  const children = readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim().split(/\s+/);
  return children[0] ? Number(children[0]) : pid;
}

function memory(pid) {
  const status = readFileSync(`/proc/${worker(pid)}/status`, 'utf8');
  const kb = (name) => Number(new RegExp(`${name}:\\s+(\\d+)`).exec(status)[1]);
  return { rss: kb('VmRSS') / 1024, peak: kb('VmHWM') / 1024 };
}
const mb = (value) => `${value.toFixed(0)} MB`;

// A serve of its own: {port, token, pid, stop() -> {code, stoppedMs}}.
async function serve(args) {
  const child = spawn(panelHost, ['serve', demoPanel, '--gauges', gaugesDir, '--port', '0', ...args], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stdout = '';
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  const first = await new Promise((resolve, reject) => {
    child.stdout.on('data', (chunk) => {
      stdout += chunk;
      const match = /^serving http:\/\/[^:]+:(\d+)\/(?:\?token=(\S+))?\n/m.exec(stdout);
      if (match) resolve(match);
    });
    exited.then(() => reject(new Error(`serve ended: ${stderr}`)));
  });
  return {
    port: Number(first[1]),
    token: first[2] || '',
    pid: child.pid,
    async stop() {
      const at = performance.now();
      child.kill('SIGTERM');
      const result = await Promise.race([exited, sleep(30_000).then(() => ({ code: 'still running' }))]);
      if (result.code === 'still running') child.kill('SIGKILL');
      return { ...result, stoppedMs: performance.now() - at };
    },
  };
}

// Raw bytes to 127.0.0.1:port; resolves with the answer's status line and
// body once the server closes or `idleMs` passes without bytes.
function raw(port, text, { idleMs = 10_000 } = {}) {
  return new Promise((resolve) => {
    const at = performance.now();
    const socket = net.connect(port, '127.0.0.1');
    let received = Buffer.alloc(0);
    let timer = null;
    const done = () => {
      socket.destroy();
      const answer = received.toString('latin1');
      const status = Number(/^HTTP\/1\.1 (\d{3})/.exec(answer)?.[1] || 0);
      resolve({ status, body: answer.slice(answer.indexOf('\r\n\r\n') + 4), ms: performance.now() - at });
    };
    const idle = () => {
      clearTimeout(timer);
      timer = setTimeout(done, idleMs);
    };
    socket.on('data', (chunk) => {
      received = Buffer.concat([received, chunk]);
      idle();
    });
    socket.on('end', done);
    socket.on('error', done);
    socket.write(text);
    idle();
  });
}

function request(port, method, path, { headers = {}, body = '', host = `127.0.0.1:${port}` } = {}) {
  const data = Buffer.isBuffer(body) ? body : Buffer.from(body);
  let text = `${method} ${path} HTTP/1.1\r\nHost: ${host}\r\nConnection: close\r\n`;
  for (const [name, value] of Object.entries(headers)) text += `${name}: ${value}\r\n`;
  if (data.length > 0 && !headers['Transfer-Encoding']) text += `Content-Length: ${data.length}\r\n`;
  return Buffer.concat([Buffer.from(`${text}\r\n`, 'latin1'), data]);
}

async function http(port, method, path, options = {}) {
  const answer = await raw(port, request(port, method, path, options), options);
  return answer;
}

function error(answer) {
  try {
    return JSON.parse(answer.body).error;
  } catch {
    return answer.body.slice(0, 80);
  }
}

const rows = [];
function report(number, probe, outcome) {
  rows.push({ number, probe, outcome });
  console.log(`${number}. ${probe}\n   ${outcome}`);
}

// 1. DNS rebinding on every address: the Host of another site, with its Origin.
async function rebinding() {
  const server = await serve(['--bind', '0.0.0.0']);
  const evil = `evil.example:${server.port}`;
  const bearer = { Authorization: `Bearer ${server.token}` };
  const spoofed = await http(server.port, 'POST', '/api/script', {
    host: evil,
    headers: { Origin: `http://${evil}`, 'Content-Type': 'text/plain', ...bearer },
    body: 'set 74 12345\n',
  });
  const anonymous = await http(server.port, 'POST', '/api/script', { body: 'set 74 12345\n' });
  report(
    1,
    'POST /api/script "set 74 12345" with Host and Origin evil.example, --bind 0.0.0.0',
    `${spoofed.status} (${error(spoofed)}); even with the token. Without it: ${anonymous.status}; the token is ${server.token.length} characters`,
  );
  await server.stop();
}

// 2. On loopback, reading the panel through another name.
async function hostCheck() {
  const server = await serve([]);
  const answers = [];
  for (const path of ['/api/state', '/api/session', '/api/frame.png', '/api/events'])
    answers.push(`${path} ${(await http(server.port, 'GET', path, { host: `evil.example:${server.port}` })).status}`);
  report(2, 'GET with Host evil.example on loopback', answers.join(', '));
  await server.stop();
}

// 3. What one request may hold: a day of waits, a flood of new ids, SIGTERM.
async function holding() {
  let server = await serve(['--rate', '60']);
  let line = 'wait 86400\n';
  const day = await http(server.port, 'POST', '/api/script', { body: line.repeat(Math.floor((1 << 20) / line.length)), idleMs: 60_000 });
  const longest = http(server.port, 'POST', '/api/script', { body: 'wait 600\n', idleMs: 120_000 });
  await sleep(300);
  const state = await http(server.port, 'GET', '/api/windows');
  const stopped = await server.stop();
  const longestAnswer = await longest;
  report(
    3,
    '1 MiB of "wait 86400" lines; SIGTERM during the longest script allowed (wait 600 at 60 frames a second)',
    `${day.status} in ${day.ms.toFixed(0)} ms (${error(day).slice(0, 60)}...); /api/windows answered in ${state.ms.toFixed(0)} ms meanwhile; ` +
      `SIGTERM ended serve in ${stopped.stoppedMs.toFixed(0)} ms (exit ${stopped.code}; the script's connection: ${longestAnswer.status || 'closed'})`,
  );

  for (const record of [false, true]) {
    server = await serve(record ? ['--record', `/tmp/measure-serve-limits-${process.pid}.script`] : []);
    await sleep(1000);
    const before = memory(server.pid);
    let id = 1_000_000;
    let refused = null;
    let lines = 0;
    const frames = async () => JSON.parse((await http(server.port, 'GET', '/api/state')).body).frame;
    const started = performance.now();
    const framesBefore = await frames();
    while (lines < 1_036_000) {
      let body = '';
      for (let i = 0; i < 74_000 && lines < 1_036_000; ++i, ++lines) body += `set ${id++} 1\n`;
      const answer = await http(server.port, 'POST', '/api/script', { body, idleMs: 60_000 });
      if (answer.status !== 200 && !refused) refused = `${answer.status} at line ${lines}: ${error(answer).slice(0, 90)}`;
    }
    const seconds = (performance.now() - started) / 1000;
    const rate = ((await frames()) - framesBefore) / seconds;
    await sleep(1000);
    const fps0 = await frames();
    await sleep(2000);
    const steady = ((await frames()) - fps0) / 2;
    const after = memory(server.pid);
    report(
      3,
      `1,036,000 "set" lines of new ids in 14 requests${record ? ' with --record' : ''}`,
      `${refused}; RSS ${mb(before.rss)} -> ${mb(after.rss)} (peak ${mb(after.peak)}); ${rate.toFixed(1)} frames a second during the flood, ${steady.toFixed(1)} after`,
    );
    await server.stop();
  }
}

// 4. The body limit, however the body comes.
async function bodies() {
  const server = await serve([]);
  const chunk = Buffer.alloc(1 << 20, 0x23);
  const chunked = await new Promise((resolve) => {
    const at = performance.now();
    const socket = net.connect(server.port, '127.0.0.1');
    let answer = '';
    let sent = 0;
    let answeredMs = null;
    let sentWhenAnswered = 0;
    socket.on('data', (data) => {
      if (answeredMs === null) {
        answeredMs = performance.now() - at;
        sentWhenAnswered = sent;
      }
      answer += data.toString('latin1');
    });
    const finish = () => {
      socket.destroy();
      resolve({ status: Number(/^HTTP\/1\.1 (\d{3})/.exec(answer)?.[1] || 0), body: answer.slice(answer.indexOf('\r\n\r\n') + 4), answeredMs, sentWhenAnswered });
    };
    socket.on('close', finish);
    socket.on('error', () => {});
    socket.write(`POST /api/script HTTP/1.1\r\nHost: 127.0.0.1:${server.port}\r\nTransfer-Encoding: chunked\r\n\r\n`);
    const pump = () => {
      while (sent < 64 && socket.writable) {
        sent += 1;
        if (!socket.write(`100000\r\n${chunk.toString('latin1')}\r\n`, 'latin1')) return socket.once('drain', pump);
      }
      if (socket.writable) socket.write('0\r\n\r\n');
    };
    pump();
  });
  const gzip = zlib.gzipSync(Buffer.alloc(256 << 20, 0x20));
  const compressed = await http(server.port, 'POST', '/api/script', { headers: { 'Content-Encoding': 'gzip' }, body: gzip });
  const json = await http(server.port, 'POST', '/api/variables', {
    headers: { 'Content-Encoding': 'gzip', 'Content-Type': 'application/json' },
    body: gzip,
  });
  const after = memory(server.pid);
  report(
    4,
    `a chunked body of 64 MiB; a gzip body of ${(gzip.length / 1024).toFixed(0)} kB inflating to 256 MiB, as a script and as JSON`,
    `${chunked.status} (${error(chunked)}) in ${chunked.answeredMs.toFixed(0)} ms, ${chunked.sentWhenAnswered} MiB written by then; ${compressed.status} and ${json.status} (${error(json)}); peak RSS ${mb(after.peak)}`,
  );
  await server.stop();
}

// 5. JSON objects of many keys.
async function json() {
  const server = await serve([]);
  const keys = (count) => `{${Array.from({ length: count }, (_, i) => `"${i + 1}":1`).join(',')}}`;
  const variables = await http(server.port, 'POST', '/api/variables', { body: keys(32_000) });
  const mouse = await http(server.port, 'POST', '/api/mouse', { body: keys(16_000) });
  const stopped = await server.stop();
  report(
    5,
    'POST /api/variables with 32k keys; /api/mouse with 16k',
    `${variables.status} in ${variables.ms.toFixed(0)} ms (${error(variables)}); ${mouse.status} in ${mouse.ms.toFixed(0)} ms; SIGTERM after them: ${stopped.stoppedMs.toFixed(0)} ms`,
  );
}

// 6. Slowloris, then a full house of event streams.
async function slowClients() {
  const server = await serve([]);
  const slow = [];
  for (let i = 0; i < 40; ++i) {
    const socket = net.connect(server.port, '127.0.0.1');
    socket.on('error', () => {});
    socket.resume(); // takes the server's answer, and so sees it close
    socket.write('GET /api/state HTTP/1.1\r\nH');
    slow.push(socket);
  }
  const drip = setInterval(() => slow.forEach((socket) => socket.writable && socket.write('x')), 3000);
  await sleep(500);
  const normal = [];
  for (let i = 0; i < 9; ++i) normal.push(await http(server.port, 'GET', '/api/state'));
  const answered = normal.filter((answer) => answer.status === 200).length;
  const slowest = Math.max(...normal.map((answer) => answer.ms));
  const streams = [];
  let opened = 0;
  for (let i = 0; i < 32; ++i) {
    const socket = net.connect(server.port, '127.0.0.1');
    socket.on('error', () => {});
    socket.on('data', () => {});
    socket.once('data', () => (opened += 1));
    socket.write(request(server.port, 'GET', '/api/events'));
    streams.push(socket);
  }
  // Each new stream is sent the whole picture first: wait until all 32 have it.
  for (let waited = 0; opened < 32 && waited < 30_000; waited += 100) await sleep(100);
  const refused = [];
  for (let i = 0; i < 8; ++i) refused.push((await http(server.port, 'GET', '/api/events', { idleMs: 3000 })).status);
  const next = await http(server.port, 'GET', '/api/state');
  const slowClosed = await Promise.all(slow.map((socket) => new Promise((resolve) => (socket.destroyed ? resolve(true) : socket.once('close', () => resolve(true)) && setTimeout(() => resolve(false), 12_000)))));
  clearInterval(drip);
  report(
    6,
    '40 connections sending a header byte every 3 s; 9 normal requests; 32 streams, 8 more, then a GET',
    `${answered} of 9 answered (slowest ${slowest.toFixed(0)} ms); the 8 streams beyond 32: ${refused.join(' ')}; the next GET ${next.status} in ${next.ms.toFixed(0)} ms; ` +
      `${slowClosed.filter(Boolean).length} of 40 slow connections ended by the header deadline`,
  );
  streams.forEach((socket) => socket.destroy());
  slow.forEach((socket) => socket.destroy());
  await server.stop();
}

// 7. A script sent as curl's --data-binary sends it.
async function contentType() {
  const server = await serve([]);
  let script = '';
  while (script.length < 9000) script += 'set 900 1\n';
  const answer = await http(server.port, 'POST', '/api/script', {
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: script,
  });
  report(7, `a ${script.length}-byte script as application/x-www-form-urlencoded`, `${answer.status}`);
  await server.stop();
}

// 8. Event-stream clients that stop reading while the panel moves, beside one
// that reads (the memory any client costs: the pictures painted for it).
async function stalledStreams() {
  const server = await serve(['--rate', '60']);
  await sleep(1000);
  const session = JSON.parse((await http(server.port, 'GET', '/api/session')).body);
  let step = 0;
  const animate = async (seconds, watch = () => {}) => {
    const until = Date.now() + seconds * 1000;
    while (Date.now() < until) {
      const values = {};
      session.variables.forEach((v, i) => {
        values[v.id] = v.min + (0.5 + 0.5 * Math.sin(step * (0.2 + 0.05 * i))) * (v.max - v.min);
      });
      await http(server.port, 'POST', '/api/variables', { body: JSON.stringify(values) });
      step += 1;
      watch();
      await sleep(16);
    }
  };
  const open = (reads) => {
    const socket = net.connect({ port: server.port, host: '127.0.0.1' });
    socket.on('error', () => {});
    socket.on('connect', () => {
      socket.write(request(server.port, 'GET', '/api/events'));
      if (!reads) socket.pause(); // reads nothing from now on
    });
    if (reads) socket.resume();
    return socket;
  };
  const before = memory(server.pid);
  const reader = open(true);
  await animate(5);
  const reading = memory(server.pid);
  const stalled = Array.from({ length: 8 }, () => open(false));
  let peakDuring = reading.rss;
  await animate(15, () => (peakDuring = Math.max(peakDuring, memory(server.pid).rss)));
  stalled.forEach((socket) => socket.destroy());
  await sleep(3000);
  const after = memory(server.pid);
  reader.destroy();
  await sleep(3000);
  const alone = memory(server.pid);
  const answer = await http(server.port, 'GET', '/api/state');
  report(
    8,
    '8 event-stream clients that stop reading, 15 s of every needle moving at 60 frames a second, beside one that reads',
    `RSS ${mb(before.rss)} at the start, ${mb(reading.rss)} with the reader, at most ${mb(peakDuring)} with the 8 stalled, ` +
      `${mb(after.rss)} after they close, ${mb(alone.rss)} once the reader goes too; /api/state ${answer.status}`,
  );
  await server.stop();
}

// `node measure-serve-limits.js 6 8` runs those cases alone.
const probes = [rebinding, hostCheck, holding, bodies, json, slowClients, contentType, stalledStreams];
const chosen = process.argv.slice(2).map(Number);
for (const [index, probe] of probes.entries()) if (chosen.length === 0 || chosen.includes(index + 1)) await probe();
