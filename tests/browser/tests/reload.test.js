// Hot reload of a rebuilt module keeps the host variables.
import { copyFile, mkdtemp, rename, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { expect, test } from '@playwright/test';
import { corvel, startServe } from '../support/serve.js';
import { api, elementsOf, openPanel, session } from '../support/page.js';

test('a rebuilt module is reloaded in place and keeps the variables', async ({ page }) => {
  const folder = await mkdtemp(path.join(os.tmpdir(), 'serve-reload-'));
  const module = path.join(folder, 'Corvel1.gau');
  await copyFile(corvel, module);
  const server = await startServe([module, 'Altimetro']);
  try {
    await openPanel(page, server.url);
    await page.locator('.variable[data-id="74"] input[type=number]').fill('3333');
    await expect
      .poll(async () => (await session(page)).variables.find((v) => v.id === 74).value)
      .toBe(3333);
    const instance = (await session(page)).instances[0].instance;
    await expect.poll(async () => (await elementsOf(page, instance)).length).toBeGreaterThan(0);
    // The state once frames have run with the value: two reads at least two
    // frames apart agree.
    const stateOf = async () => {
      const state = await (await api(page, '/api/state')).json();
      return { frame: state.frame, elements: state.instances.find((i) => i.instance === instance).elements };
    };
    let read = await stateOf();
    await expect
      .poll(
        async () => {
          const now = await stateOf();
          if (now.frame < read.frame + 2) return false;
          const settled = JSON.stringify(now.elements) === JSON.stringify(read.elements);
          read = now;
          return settled;
        },
        { intervals: [120] },
      )
      .toBe(true);
    const before = read.elements;

    // A rebuild lands as a new file under the old name.
    await copyFile(corvel, `${module}.new`);
    await rename(`${module}.new`, module);

    await expect(page.locator('.notice-success')).toContainText('reloaded Corvel1', { timeout: 20_000 });
    expect((await session(page)).variables.find((v) => v.id === 74).value).toBe(3333);
    await expect(page.locator('.variable[data-id="74"] input[type=number]')).toHaveValue('3333');
    await expect.poll(async () => elementsOf(page, instance)).toEqual(before);
  } finally {
    await server.stop();
  }
});

test('a module that fails to reload shows its error and a placeholder until it loads again', async ({ page }) => {
  const folder = await mkdtemp(path.join(os.tmpdir(), 'serve-reload-'));
  const module = path.join(folder, 'Corvel1.gau');
  await copyFile(corvel, module);
  const server = await startServe([module, 'Clock']);
  try {
    await openPanel(page, server.url);
    await writeFile(`${module}.new`, 'not a module');
    await rename(`${module}.new`, module);
    await expect(page.locator('.notice-error')).toContainText('reload of Corvel1 failed', { timeout: 20_000 });
    await expect(page.locator('#gauge-select option').first()).toContainText('(not running)');
    await expect(page.locator('#inspector .problem')).not.toBeEmpty();

    await copyFile(corvel, `${module}.new`);
    await rename(`${module}.new`, module);
    await expect(page.locator('.notice-success')).toContainText('reloaded Corvel1', { timeout: 20_000 });
    await expect(page.locator('#gauge-select option').first()).not.toContainText('(not running)');
    await expect(page.locator('#inspector table.elements')).toBeVisible();
  } finally {
    await server.stop();
  }
});
