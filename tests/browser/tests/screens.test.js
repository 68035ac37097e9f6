// Each window on a screen of its own: /screen/NAME at a phone's and a
// tablet's size, touched; two screens of one panel sharing its variables; a
// screen that comes back by itself; the main page's window chooser.
import { expect, test } from '@playwright/test';
import { demoPanel, gaugesDir, startServe, twoScreens } from '../support/serve.js';
import { findInstance } from '../support/pointer.js';
import { countKeys, openScreen, screenBox, screenPixels, screenPoint, touchHold } from '../support/screen.js';

const devices = [
  { name: 'phone', viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 },
  { name: 'tablet', viewport: { width: 1024, height: 768 }, deviceScaleFactor: 2 },
];

async function sessionOf(request, url, window) {
  return (await request.get(new URL(`/api/session?window=${window}`, url).href)).json();
}

for (const device of devices) {
  test.describe(`on a ${device.name}`, () => {
    test.use({ viewport: device.viewport, deviceScaleFactor: device.deviceScaleFactor, hasTouch: true, isMobile: true });

    test('the screen fills the window, letterboxed, without scroll bars or panels', async ({ page }, testInfo) => {
      const server = await startServe([demoPanel, '--gauges', gaugesDir]);
      try {
        const problems = await openScreen(page, new URL('/screen/Window00', server.url).href);
        const { box, frame } = await screenBox(page);
        const { width, height } = device.viewport;
        // As large as fits, the picture's proportions kept, centred.
        const scale = Math.min(width / frame[0], height / frame[1]);
        expect(box.width).toBeCloseTo(Math.floor(frame[0] * scale), 0);
        expect(box.height).toBeCloseTo(Math.floor(frame[1] * scale), 0);
        expect(Math.abs(box.x + box.width / 2 - width / 2)).toBeLessThan(1.5);
        expect(Math.abs(box.y + box.height / 2 - height / 2)).toBeLessThan(1.5);
        const scrolls = await page.evaluate(() => ({
          x: document.scrollingElement.scrollWidth - window.innerWidth,
          y: document.scrollingElement.scrollHeight - window.innerHeight,
        }));
        expect(scrolls).toEqual({ x: 0, y: 0 });
        for (const panel of ['#inspector', '#variables', '#script-text', '#log', '.topbar'])
          await expect(page.locator(panel)).toHaveCount(0);
        // The picture is the server's own.
        const png = await (await page.request.get(new URL('/api/frame.png', server.url).href)).body();
        const difference = await page.evaluate(async (base64) => {
          const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
          const bitmap = await createImageBitmap(new Blob([bytes]), { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
          const scratch = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
          scratch.drawImage(bitmap, 0, 0);
          const expected = scratch.getImageData(0, 0, bitmap.width, bitmap.height).data;
          const canvas = document.getElementById('screen');
          const actual = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
          let differing = 0;
          for (let i = 0; i < actual.length; i += 4)
            if (Math.abs(actual[i] - expected[i]) + Math.abs(actual[i + 1] - expected[i + 1]) > 2) differing += 1;
          return differing / (canvas.width * canvas.height);
        }, png.toString('base64'));
        expect(difference).toBeLessThan(0.002);
        await page.screenshot({ path: testInfo.outputPath(`screen-${device.name}.png`) });
        expect(problems).toEqual([]);
      } finally {
        await server.stop();
      }
    });

    test('a finger clicks, and a knob held by touch repeats until lifted', async ({ page }) => {
      const server = await startServe([demoPanel, '--gauges', gaugesDir]);
      try {
        await openScreen(page, new URL('/screen/Window00', server.url).href);
        const layout = await sessionOf(page.request, server.url, 'Window00');
        const keys = await countKeys(page);
        // The clock's knob sends one key event a tap.
        const clock = await screenPoint(page, findInstance(layout, 'Clock'), 18, 264);
        await page.touchscreen.tap(clock.x, clock.y);
        await expect.poll(() => keys(0x10079)).toBe(1);
        // The altimeter's knob repeats while the finger stays.
        const knob = await screenPoint(page, findInstance(layout, 'Altimetro'), 20, 270);
        await touchHold(page, knob, 900);
        await expect.poll(() => keys(0x1015c)).toBeGreaterThan(3);
        const lifted = await keys(0x1015c);
        await page.waitForTimeout(500);
        expect(await keys(0x1015c)).toBe(lifted);
      } finally {
        await server.stop();
      }
    });
  });
}

test('two screens of one panel show one variable', async ({ browser }, testInfo) => {
  const server = await startServe([twoScreens, '--gauges', gaugesDir]);
  const tablet = { viewport: { width: 800, height: 600 }, hasTouch: true };
  const captain = await (await browser.newContext(tablet)).newPage();
  const firstOfficer = await (await browser.newContext(tablet)).newPage();
  try {
    await openScreen(captain, new URL('/screen/Captain', server.url).href);
    await openScreen(firstOfficer, new URL('/screen/Window01', server.url).href);
    expect(await captain.evaluate(() => document.getElementById('screen').width)).toBe(320);
    expect(await firstOfficer.evaluate(() => document.getElementById('screen').width)).toBe(420);
    const captainBox = findInstance(await sessionOf(captain.request, server.url, 'Window00'), 'Altimetro').box;
    const metricBox = findInstance(await sessionOf(captain.request, server.url, 'Window01'), 'ID_Norva_AltimMtr').box;
    const before = [await screenPixels(captain, captainBox), await screenPixels(firstOfficer, metricBox)];
    const set = await captain.request.post(new URL('/api/variables', server.url).href, { data: { 74: 7500 } });
    expect(set.status()).toBe(204);
    await expect.poll(async () => (await screenPixels(captain, captainBox)).hash).not.toBe(before[0].hash);
    await expect.poll(async () => (await screenPixels(firstOfficer, metricBox)).hash).not.toBe(before[1].hash);
    await captain.screenshot({ path: testInfo.outputPath('captain.png') });
    await firstOfficer.screenshot({ path: testInfo.outputPath('first-officer.png') });
  } finally {
    await captain.context().close();
    await firstOfficer.context().close();
    await server.stop();
  }
});

test('a screen comes back by itself when its server does', async ({ page }) => {
  let server = await startServe([twoScreens, '--gauges', gaugesDir]);
  const port = Number(new URL(server.url).port);
  try {
    await openScreen(page, new URL('/screen/Window01', server.url).href);
    await server.stop();
    await expect(page.locator('#screen-status')).toBeVisible();
    server = await startServe([twoScreens, '--gauges', gaugesDir], { port });
    await expect(page.locator('#screen-status')).toBeHidden({ timeout: 20_000 });
    await expect.poll(() => page.evaluate(() => window.screenStats.connects)).toBeGreaterThan(1);
    // Live again: a change shows.
    const box = findInstance(await sessionOf(page.request, server.url, 'Window01'), 'ID_Norva_AltimMtr').box;
    const before = await screenPixels(page, box);
    await page.request.post(new URL('/api/variables', server.url).href, { data: { 74: 9000 } });
    await expect.poll(async () => (await screenPixels(page, box)).hash).not.toBe(before.hash);
  } finally {
    await server.stop();
  }
});

test('the main page chooses its window and links to its screen', async ({ page }) => {
  const server = await startServe([twoScreens, '--gauges', gaugesDir]);
  try {
    await page.goto(server.url);
    await expect(page.locator('#connection')).toHaveText('live');
    const chooser = page.locator('#window-select');
    await expect(chooser).toBeVisible();
    await expect(chooser.locator('option')).toHaveText(['Captain (Window00)', 'First Officer (Window01)']);
    await expect(page.locator('#screen-link')).toHaveAttribute('href', '/screen/Window00');
    await chooser.selectOption('Window01');
    await expect(page).toHaveURL(/\?window=Window01$/);
    await expect(page.locator('#connection')).toHaveText('live');
    await expect.poll(() => page.evaluate(() => document.getElementById('picture').width)).toBe(420);
    await expect(page.locator('#gauge-select option')).toHaveCount(2);
    await expect(page.locator('#screen-link')).toHaveAttribute('href', '/screen/Window01');
  } finally {
    await server.stop();
  }
});
