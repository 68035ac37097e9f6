// The mouse on the picture: hover, click, hold.
import { expect, test } from '@playwright/test';
import { demoPanel, gaugesDir, startServe } from '../support/serve.js';
import { openPanel, session } from '../support/page.js';
import { findInstance, pagePoint } from '../support/pointer.js';

let server;
let layout;
test.beforeEach(async ({ page }) => {
  server = await startServe([demoPanel, '--gauges', gaugesDir]);
  await openPanel(page, server.url);
  layout = await session(page);
});
test.afterEach(async () => {
  await server.stop();
});

const hovers = [
  // gauge, gauge pixel, tooltip, cursor number, CSS cursor
  { gauge: 'ID_Ombra_Group', at: [10, 50], tooltip: 'standby VSI switch', cursor: 5, css: /pointer/ },
  { gauge: 'Altimetro', at: [20, 270], tooltip: 'tooltip 43784', cursor: 2, css: /e-resize/ },
  { gauge: 'Altimetro', at: [60, 270], tooltip: 'tooltip 43784', cursor: 1, css: /w-resize/ },
  { gauge: 'Altimetro', at: [150, 150], tooltip: 'tooltip 43783', cursor: -1, css: /default/ },
];

for (const hover of hovers) {
  test(`hovering ${hover.gauge} at ${hover.at} shows its tooltip and cursor`, async ({ page }) => {
    const point = await pagePoint(page, findInstance(layout, hover.gauge), ...hover.at);
    await page.mouse.move(point.x - 5, point.y - 5);
    await page.mouse.move(point.x, point.y, { steps: 2 });
    const tooltip = page.locator('#tooltip');
    await expect(tooltip).toBeVisible();
    await expect(tooltip).toHaveText(hover.tooltip);
    await expect(page.locator('#picture')).toHaveAttribute('data-cursor', String(hover.cursor));
    await expect(page.locator('#picture')).toHaveCSS('cursor', hover.css);
    // The tooltip sits by the pointer.
    const box = await tooltip.boundingBox();
    expect(Math.abs(box.x - point.x)).toBeLessThan(40);
    expect(Math.abs(box.y - point.y)).toBeLessThan(40);
  });
}

function logLines(page, hex) {
  return page.locator('#log li.log-key').filter({ hasText: hex });
}

test('a click sends its key event into the log and selects the gauge', async ({ page }) => {
  const clock = findInstance(layout, 'Clock');
  const point = await pagePoint(page, clock, 18, 264);
  await page.mouse.click(point.x, point.y);
  const line = logLines(page, '0x10079');
  await expect(line).toHaveCount(1);
  await expect(line).toContainText('65657');
  await expect(line).toContainText(`#${clock.instance}`);
  await expect(page.locator('#gauge-select')).toHaveValue(String(clock.instance));
  await expect(page.locator('#inspector table.elements tbody tr').first()).toBeVisible();
});

test('holding a repeating knob repeats its key event until release', async ({ page }) => {
  const altimeter = findInstance(layout, 'Altimetro');
  const point = await pagePoint(page, altimeter, 20, 270);
  await page.mouse.move(point.x, point.y);
  await page.mouse.down();
  await page.waitForTimeout(800);
  await page.mouse.up();
  const lines = logLines(page, '0x1015C');
  await expect.poll(() => lines.count()).toBeGreaterThan(3);
  // A repeat sent just before the release may still be on its way to the
  // log: once the count holds for half a second, it holds for good.
  let released = -1;
  await expect
    .poll(
      async () => {
        const now = await lines.count();
        const held = now === released;
        released = now;
        return held;
      },
      { intervals: [500] },
    )
    .toBe(true);
  await page.waitForTimeout(500);
  expect(await lines.count()).toBe(released);
});

test('a callback region logs the callback it ran', async ({ page }) => {
  const point = await pagePoint(page, findInstance(layout, 'ID_Ombra_Group'), 10, 50);
  await page.mouse.click(point.x, point.y);
  await expect(page.locator('#log li.log-callback')).toHaveCount(1);
});

test('the keyboard drives the picture and folds the panels', async ({ page }) => {
  const picture = page.locator('#picture');
  await picture.focus();
  // Page Down walks the gauges in panel order; arrows move the crosshair.
  const second = layout.instances[1];
  await page.keyboard.press('PageDown');
  await expect(page.locator('#gauge-select')).toHaveValue(String(second.instance));
  await expect(page.locator('#crosshair')).toBeVisible();
  await expect(page.locator('#pointer-info')).toContainText(`#${second.instance} `);
  const before = await page.locator('#crosshair').boundingBox();
  await page.keyboard.press('Shift+ArrowRight');
  const after = await page.locator('#crosshair').boundingBox();
  expect(after.x).toBeGreaterThan(before.x + 10);

  // Enter presses where the crosshair is: the Clock's knob, reached by its instance.
  const clock = findInstance(layout, 'Clock');
  const chosen = () => page.locator('#gauge-select').inputValue();
  while ((await chosen()) !== String(clock.instance)) await page.keyboard.press('PageDown');
  // At 100% one step is 2 frame pixels, 16 with Shift.
  const [bx, by, bw, bh] = clock.box;
  const target = { x: bx + (18 * bw) / clock.size[0], y: by + (264 * bh) / clock.size[1] };
  const steps = async (distance, key) => {
    const sign = distance < 0 ? -1 : 1;
    let left = Math.abs(distance);
    for (; left >= 16; left -= 16) await page.keyboard.press(`Shift+${key[sign > 0 ? 1 : 0]}`);
    for (; left >= 2; left -= 2) await page.keyboard.press(key[sign > 0 ? 1 : 0]);
  };
  await steps(target.x - (bx + bw / 2), ['ArrowLeft', 'ArrowRight']);
  await steps(target.y - (by + bh / 2), ['ArrowUp', 'ArrowDown']);
  await expect(page.locator('#pointer-info')).toContainText(/Clock at (1\d|2\d), 26\d/);
  await page.keyboard.press('Enter');
  await expect(logLines(page, '0x10079')).toHaveCount(1);

  const summary = page.locator('#variables-panel > summary');
  await summary.focus();
  await page.keyboard.press('Enter');
  await expect(page.locator('#variables-panel')).not.toHaveAttribute('open', '');
});
