// A gauge that faults while served costs that gauge only: its place shows the
// fault, the log tells it, the other gauge's frames go on, and replacing its
// module's file (even by writing into it) brings it back.
import { copyFile, mkdtemp, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { expect, test } from '@playwright/test';
import { corvel, faultProbe, startServe } from '../support/serve.js';
import { elementsOf, openPanel, session } from '../support/page.js';

async function setVariables(page, values) {
  await page.evaluate(async (body) => {
    const answer = await fetch('/api/variables', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    });
    if (!answer.ok) throw new Error(await answer.text());
  }, values);
}

test('a crashing gauge shows its fault on its place and in the log, the others carry on, and a new file brings it back', async ({
  page,
}) => {
  const folder = await mkdtemp(path.join(os.tmpdir(), 'serve-fault-'));
  await copyFile(corvel, path.join(folder, 'Corvel1.gau'));
  const probe = path.join(folder, 'FaultProbe.gau');
  await copyFile(faultProbe, probe);
  const panel = path.join(folder, 'panel.cfg');
  await writeFile(
    panel,
    [
      '[Window Titles]',
      'Window00=Main',
      '[Window00]',
      'size_mm=560,300',
      'visible=1',
      'gauge00=Corvel1!Altimetro, 0, 0, 300, 300',
      'gauge01=FaultProbe!Dial, 320, 40, 200, 200',
      '',
    ].join('\n'),
  );
  const server = await startServe([panel]);
  try {
    const problems = await openPanel(page, server.url);
    await setVariables(page, { 1: 1 }); // the probe's needle writes through a null pointer
    const mark = page.locator('.fault-mark[data-instance="2"]');
    await expect(mark).toContainText('crashed in its needle callback (element 1): SIGSEGV');
    await expect(page.locator('#log .log-fault')).toContainText(
      'gauge FaultProbe!Dial (instance 2) crashed in its needle callback (element 1): SIGSEGV',
    );
    if (process.env.SHOT) await page.screenshot({ path: process.env.SHOT });
    const faulted = (await session(page)).instances.find((i) => i.instance === 2);
    expect(faulted.fault).toMatchObject({ event: 'fault', fault: 'crashed', detail: 'SIGSEGV', element: 1 });

    // The altimeter still runs.
    const needleAngle = async () => (await elementsOf(page, 1)).find((e) => e.kind === 'needle').angle;
    await setVariables(page, { 74: 1000 });
    await expect.poll(needleAngle).not.toBeNaN();
    const before = await needleAngle();
    await setVariables(page, { 74: 4000, 1: 0 });
    await expect.poll(needleAngle).not.toBe(before);

    // Written into in place, as some build steps do: picked up, not a crash.
    await copyFile(faultProbe, probe);
    await expect(page.locator('.notice-success')).toContainText('reloaded FaultProbe', { timeout: 20_000 });
    await expect(mark).toHaveCount(0);
    expect((await session(page)).instances.find((i) => i.instance === 2).problem).toBeNull();
    expect(problems).toEqual([]);
  } finally {
    await server.stop();
  }
  expect(server.output().stderr).toContain('panel-host: serve: gauge FaultProbe!Dial (instance 2) crashed');
});
