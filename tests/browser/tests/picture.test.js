// The picture: the same pixels as `panel-host render`, night, the overlays.
import { mkdtemp, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { expect, test } from '@playwright/test';
import { corvel, demoPanel, gaugesDir, renderPng, startServe } from '../support/serve.js';
import { api, boxPixels, compareWithPng, openPanel, session } from '../support/page.js';
import { findInstance, pagePoint } from '../support/pointer.js';

const stateScript = ['set 74 2450', 'set 3 10', 'set 4 8', 'set 5 42', 'set 61 95', 'set 351 1250', 'set 390 2100']
  .map((line) => `${line}\n`)
  .join('');

const sources = [
  { name: 'the demo panel at scale 1', args: [demoPanel, '--gauges', gaugesDir], scale: '1' },
  // Its whole first frame is larger than a stream's queue bound.
  { name: 'the demo panel at scale 2', args: [demoPanel, '--gauges', gaugesDir], scale: '2' },
  { name: 'the clock at scale 2', args: [corvel, 'Clock'], scale: '2' },
  { name: 'the altimeter at scale 0.75', args: [corvel, 'Altimetro'], scale: '0.75' },
];

test.describe('the picture matches render', () => {
  for (const source of sources) {
    test(source.name, async ({ page }) => {
      const folder = await mkdtemp(path.join(os.tmpdir(), 'serve-picture-'));
      const script = path.join(folder, 'state.script');
      await writeFile(script, stateScript);
      const server = await startServe([...source.args, '--scale', source.scale, '--script', script]);
      try {
        const problems = await openPanel(page, server.url);
        const same = [...source.args, '--scale', source.scale, '--script', script];
        const rendered = await renderPng(same, path.join(folder, 'render.png'));
        const againstRender = await compareWithPng(page, rendered);
        expect(againstRender.sizeMismatch).toBeUndefined();
        // The gauges run on between the two pictures; almost every pixel agrees.
        expect(againstRender.share).toBeLessThan(0.002);
        // The server's own picture of this moment: the page patched it exactly.
        await page.waitForTimeout(500);
        const current = Buffer.from(await (await api(page, '/api/frame.png')).body());
        const againstServer = await compareWithPng(page, current);
        expect(againstServer.largest).toBe(0);
        expect(problems).toEqual([]);
      } finally {
        await server.stop();
      }
    });
  }
});

test('night lighting darkens the picture and day restores it', async ({ page }) => {
  const server = await startServe([demoPanel, '--gauges', gaugesDir]);
  try {
    await openPanel(page, server.url);
    const { size } = await session(page);
    const whole = [0, 0, size[0], size[1]];
    const day = await boxPixels(page, whole);
    await page.getByLabel('Night lighting').check();
    await expect.poll(async () => (await boxPixels(page, whole)).luminance).toBeLessThan(day.luminance * 0.8);
    expect((await session(page)).night).toBe(true);
    await page.getByLabel('Night lighting').uncheck();
    await expect.poll(async () => (await boxPixels(page, whole)).luminance).toBeCloseTo(day.luminance, 0);
  } finally {
    await server.stop();
  }
});

test('the calibration overlay draws every needle over the picture', async ({ page }) => {
  const server = await startServe([demoPanel, '--gauges', gaugesDir]);
  try {
    await openPanel(page, server.url);
    const needles = (await session(page)).instances.reduce((n, i) => n + (i.needles || []).length, 0);
    expect(needles).toBeGreaterThan(0);
    const overlay = page.locator('#overlay-canvas');
    await expect(overlay).toBeHidden();
    await page.getByLabel('Calibration overlay').check();
    await expect(overlay).toBeVisible();
    const drawn = await page.evaluate(() => {
      const canvas = document.getElementById('overlay-canvas');
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let opaque = 0;
      for (let i = 3; i < data.length; i += 4) if (data[i] > 0) opaque += 1;
      return opaque;
    });
    expect(drawn).toBeGreaterThan(500);
    await page.screenshot({ path: test.info().outputPath('overlay.png') });
    await page.getByLabel('Calibration overlay').uncheck();
    await expect(overlay).toBeHidden();
  } finally {
    await server.stop();
  }
});

test('the mouse-region overlay draws every region with its cursor, key event and tooltip', async ({ page }) => {
  const server = await startServe([demoPanel, '--gauges', gaugesDir]);
  try {
    await openPanel(page, server.url);
    const layout = await session(page);
    // The altimeter's setting knob: its left half sends 65884, at the group's (0, 0).
    const altimeter = findInstance(layout, 'Altimetro');
    const knob = altimeter.mouse.find((region) => region.key_event === 65884);
    expect(knob).toMatchObject({ kind: 'child', box: [6, 241, 32, 64], cursor: 2, callback: false });
    expect(altimeter.mouse[0]).toMatchObject({ kind: 'parent', parent: null, box: [0, 0, ...altimeter.size] });
    const overlay = page.locator('#mouse-canvas');
    await expect(overlay).toBeHidden();
    await page.getByLabel('Mouse regions').check();
    await expect(overlay).toBeVisible();
    // The knob's half is tinted; a pixel of the dial inside no child is not.
    const tint = async (gx, gy) => {
      const point = await pagePoint(page, altimeter, gx, gy);
      return page.evaluate(({ x, y }) => {
        const canvas = document.getElementById('mouse-canvas');
        const rect = canvas.getBoundingClientRect();
        const ratio = canvas.width / rect.width;
        const [r, g, , a] = canvas
          .getContext('2d')
          .getImageData(Math.floor((x - rect.left) * ratio), Math.floor((y - rect.top) * ratio), 1, 1).data;
        return { r, g, a };
      }, point);
    };
    const inKnob = await tint(22, 272);
    expect(inKnob.a).toBeGreaterThan(0);
    expect(inKnob.g).toBeGreaterThan(inKnob.r);
    expect((await tint(150, 150)).a).toBe(0);
    await page.screenshot({ path: test.info().outputPath('mouse-regions.png') });
    await page.getByLabel('Mouse regions').uncheck();
    await expect(overlay).toBeHidden();
  } finally {
    await server.stop();
  }
});

test('on a high-density screen a frame pixel is a device pixel, enlarged without smoothing', async ({ browser }) => {
  const server = await startServe([corvel, 'Clock']);
  const context = await browser.newContext({ deviceScaleFactor: 2, viewport: { width: 1400, height: 900 } });
  const page = await context.newPage();
  try {
    await openPanel(page, server.url);
    const { size } = await session(page);
    const measure = () =>
      page.evaluate(() => {
        const canvas = document.getElementById('picture');
        const rect = canvas.getBoundingClientRect();
        return {
          store: [canvas.width, canvas.height],
          css: [rect.width, rect.height],
          rendering: getComputedStyle(canvas).imageRendering,
        };
      });
    await page.locator('#zoom').selectOption('1');
    expect(await measure()).toEqual({ store: size, css: [size[0] / 2, size[1] / 2], rendering: 'auto' });
    await page.locator('#zoom').selectOption('3');
    expect(await measure()).toEqual({ store: size, css: [size[0] * 1.5, size[1] * 1.5], rendering: 'pixelated' });
  } finally {
    await context.close();
    await server.stop();
  }
});
