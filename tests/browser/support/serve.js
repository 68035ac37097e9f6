// Starts `panel-host serve` on loopback for a test and stops it with SIGTERM.

import { spawn, execFile } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const panelHost = path.resolve(repoRoot, process.env.PANEL_HOST || 'build/bin/panel-host');
export const gaugesDir = path.resolve(repoRoot, process.env.GAUGES_DIR || 'build/gauges');
export const demoPanel = path.join(repoRoot, 'examples/demo/panel.cfg');
export const corvel = path.join(gaugesDir, 'Corvel1.gau');
// A test module whose callbacks crash, throw or hang when a variable asks.
export const faultProbe = path.resolve(
  repoRoot,
  process.env.FAULT_PROBE || path.join(path.dirname(panelHost), '../panel_host/tests/probe/FaultProbe.gau'),
);
// Two windows, one altimeter on each, reading one variable.
export const twoScreens = path.join(repoRoot, 'panel_host/serve/tests/data/two_screens.cfg');

// A running server: its URL (with ?token=... when it needs one), its output so
// far, and stop() (which checks a clean exit). `port` 0 takes any free one.
export async function startServe(args, { startSeconds = 30, port = 0 } = {}) {
  const child = spawn(panelHost, ['serve', ...args, '--bind', '127.0.0.1', '--port', String(port)], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stdout = '';
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  const url = await new Promise((resolve, reject) => {
    const late = () => reject(new Error(`serve did not start in ${startSeconds} s: ${stderr}`));
    const timer = setTimeout(late, startSeconds * 1000);
    child.stdout.on('data', (chunk) => {
      stdout += chunk;
      const match = /^serving (http:\/\/127\.0\.0\.1:\d+\/(\?token=\S+)?)\n/m.exec(stdout);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    });
    exited.then(({ code }) => reject(new Error(`serve exited with ${code} before serving: ${stderr}`)));
  });
  return {
    url,
    pid: child.pid,
    output: () => ({ stdout, stderr }),
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      const result = await exited;
      if (result.code !== 0) throw new Error(`serve ended with ${JSON.stringify(result)}: ${stderr}`);
    },
  };
}

const run = promisify(execFile);

// `panel-host render` of the same source: the PNG's bytes.
export async function renderPng(args, output) {
  await run(panelHost, ['render', ...args, '-o', output]);
  return readFile(output);
}

export async function inspect(module, gauge) {
  const { stdout } = await run(panelHost, ['inspect', module, gauge], { maxBuffer: 16 * 1024 * 1024 });
  return JSON.parse(stdout);
}
