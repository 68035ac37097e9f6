// A fake FlightGear web server for a test: build/bin/fake-flightgear (or
// FAKE_FLIGHTGEAR), which plays a recorded FlightGear session on loopback.

import { spawn } from 'node:child_process';
import path from 'node:path';
import { repoRoot } from './serve.js';

export const fakeFlightGear = path.resolve(repoRoot, process.env.FAKE_FLIGHTGEAR || 'build/bin/fake-flightgear');
export const mapping = path.join(repoRoot, 'examples/flightgear/panel-vars.xml');

// A running fake: its address (http://127.0.0.1:PORT), pause() and resume()
// (it stops answering, as a FlightGear that hangs), and stop().
export async function startFakeFlightGear() {
  const child = spawn(fakeFlightGear, [], { stdio: ['ignore', 'pipe', 'pipe'] });
  let stdout = '';
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  const address = await new Promise((resolve, reject) => {
    child.on('error', (error) => reject(new Error(`${fakeFlightGear}: ${error.message} (build the fake-flightgear target)`)));
    child.stdout.on('data', (chunk) => {
      stdout += chunk;
      const match = /^fake FlightGear at (http:\/\/127\.0\.0\.1:\d+)\n/m.exec(stdout);
      if (match) resolve(match[1]);
    });
    exited.then(({ code }) => reject(new Error(`fake-flightgear exited with ${code}: ${stderr}`)));
  });
  return {
    address,
    pause: () => child.kill('SIGSTOP'),
    resume: () => child.kill('SIGCONT'),
    async stop() {
      if (child.exitCode === null && child.signalCode === null) {
        child.kill('SIGCONT');
        child.kill('SIGTERM');
      }
      await exited;
    },
  };
}
