// The replay bar of `serve --replay`: pause, speed and a seek on its slider.
import { mkdtemp, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { expect, test } from '@playwright/test';
import { corvel, startServe } from '../support/serve.js';
import { openPanel, session } from '../support/page.js';

const altitude = async (page) => (await session(page)).variables.find((v) => v.id === 74).value;

test('the replay bar pauses, changes speed and seeks', async ({ page }) => {
  const folder = await mkdtemp(path.join(os.tmpdir(), 'serve-replay-'));
  const script = path.join(folder, 'climb.script');
  await writeFile(script, 'set 74 1000\nwait 2\nset 74 2000\nwait 2\nset 74 3000\nwait 60\n');
  const server = await startServe([corvel, 'Altimetro', '--replay', script]);
  try {
    await openPanel(page, server.url);
    const bar = page.locator('#replay-bar');
    await expect(bar).toBeVisible();
    await expect(page.locator('#replay-time')).toContainText('/ 1:04');

    await page.locator('#replay-play').click();
    await expect(page.locator('#replay-play')).toHaveText('Play');
    await page.locator('#replay-speed').selectOption('4');
    await expect.poll(async () => (await (await page.request.get(`${server.url}api/replay`)).json()).speed).toBe(4);

    // Past the second climb, then back before it: the altitude follows.
    await page.locator('#replay-seek').fill('3');
    await expect.poll(() => altitude(page)).toBe(2000);
    await expect(page.locator('#replay-time')).toContainText('0:03 / 1:04');
    await page.locator('#replay-seek').fill('0.5');
    await expect.poll(() => altitude(page)).toBe(1000);
    expect((await (await page.request.get(`${server.url}api/replay`)).json()).playing).toBe(false);
  } finally {
    await server.stop();
  }
});

test('without --replay there is no replay bar', async ({ page }) => {
  const server = await startServe([corvel, 'Altimetro']);
  try {
    await openPanel(page, server.url);
    await expect(page.locator('#replay-bar')).toBeHidden();
  } finally {
    await server.stop();
  }
});
