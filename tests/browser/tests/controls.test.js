// The variables panel, the failure switches, the script box and the inspector.
import { expect, test } from '@playwright/test';
import { corvel, startServe } from '../support/serve.js';
import { api, boxPixels, elementsOf, openPanel, session } from '../support/page.js';
import { findInstance } from '../support/pointer.js';

const altitude = 74;

let server;
test.beforeEach(async () => {
  server = await startServe([corvel, 'Altimetro']);
});
test.afterEach(async () => {
  await server.stop();
});

function needleAngles(elements) {
  return elements.filter((e) => e.kind === 'needle').map((e) => e.angle);
}

async function waitForVariable(page, id, value) {
  await expect
    .poll(async () => (await session(page)).variables.find((v) => v.id === id).value)
    .toBeCloseTo(value, 3);
}

test('a slider moves a needle, on the server and in the picture', async ({ page }) => {
  await openPanel(page, server.url);
  const altimeter = findInstance(await session(page), 'Altimetro');
  const row = page.locator(`.variable[data-id="${altitude}"]`);
  await expect(row.locator('.variable-name')).toHaveText('indicated altitude');
  await expect(row.locator('.variable-unit')).toHaveText('feet');
  const before = needleAngles(await elementsOf(page, altimeter.instance));
  const pictureBefore = await boxPixels(page, altimeter.box);

  await row.locator('input[type=range]').fill('5250');
  await waitForVariable(page, altitude, 5250);
  await expect(row.locator('input[type=number]')).toHaveValue('5250');
  await expect.poll(async () => needleAngles(await elementsOf(page, altimeter.instance))).not.toEqual(before);
  await expect.poll(async () => (await boxPixels(page, altimeter.box)).hash).not.toBe(pictureBefore.hash);

  // The number field drives the same variable.
  await row.locator('input[type=number]').fill('1200');
  await waitForVariable(page, altitude, 1200);
  await expect(row.locator('input[type=range]')).toHaveValue('1200');
});

test('a slider follows a value a script sets', async ({ page }) => {
  await openPanel(page, server.url);
  await page.locator('#script-text').fill('set 74 4321');
  await page.getByRole('button', { name: 'Run' }).click();
  const row = page.locator(`.variable[data-id="${altitude}"]`);
  await expect(row.locator('input[type=number]')).toHaveValue('4321');
  // The slider moves in steps of a thousandth of its range.
  const slider = row.locator('input[type=range]');
  await expect.poll(async () => Number(await slider.inputValue())).toBeCloseTo(4321, -1);
});

test('a failure switch freezes its element until repaired', async ({ page }) => {
  await openPanel(page, server.url);
  const altimeter = findInstance(await session(page), 'Altimetro');
  const slider = page.locator(`.variable[data-id="${altitude}"] input[type=range]`);
  await slider.fill('1000');
  await waitForVariable(page, altitude, 1000);
  await expect.poll(async () => needleAngles(await elementsOf(page, altimeter.instance))).not.toEqual([]);
  const failure = page.locator('#failures input[data-key="7"]');
  await Promise.all([page.waitForResponse('**/api/failures'), failure.check()]);
  // Let the frames settle, then move the variable: the failed needles stay.
  await page.waitForTimeout(300);
  const frozen = needleAngles(await elementsOf(page, altimeter.instance));
  await slider.fill('7300');
  await waitForVariable(page, altitude, 7300);
  await page.waitForTimeout(500);
  expect(needleAngles(await elementsOf(page, altimeter.instance))).toEqual(frozen);

  await Promise.all([page.waitForResponse('**/api/failures'), failure.uncheck()]);
  await expect.poll(async () => needleAngles(await elementsOf(page, altimeter.instance))).not.toEqual(frozen);
});

test('a malformed script line shows its error in red and changes nothing', async ({ page }) => {
  await openPanel(page, server.url);
  const before = await (await api(page, '/api/state')).json();
  const variablesBefore = (await session(page)).variables;
  const output = page.locator('#script-output');

  await page.locator('#script-text').fill('set 74 banana');
  await page.getByRole('button', { name: 'Run' }).click();
  await expect(output).toHaveClass(/error/);
  await expect(output).toContainText('line 1');
  await expect(output).toHaveCSS('color', 'rgb(255, 107, 107)');
  await page.waitForTimeout(300);
  const after = await (await api(page, '/api/state')).json();
  expect(after.instances).toEqual(before.instances);
  expect((await session(page)).variables).toEqual(variablesBefore);

  // A good line prints its event lines, and the error goes.
  await page.locator('#script-text').fill('state');
  await page.locator('#script-text').press('Control+Enter');
  await expect(output).not.toHaveClass(/error/);
  await expect(output).toContainText('"event":"update"');
});

test("the inspector lists each needle's scale with the angle the host reads for every point", async ({ page }) => {
  await openPanel(page, server.url);
  const scale = page.locator('#inspector table.scale[data-element="1"]');
  await expect(scale.locator('caption')).toHaveText('Scale of element 1, about (156, 147)');
  const rows = scale.locator('tbody tr');
  await expect(rows).toHaveCount(2);
  await expect(rows.nth(0).locator('td')).toHaveText(['0', '156, 41', '-90°']);
  await expect(rows.nth(1).locator('td')).toHaveText(['999', '155, 41', '269.459°']);
  const needles = (await session(page)).instances[0].needles;
  expect(needles[0].points[1].angle).toBeCloseTo(269.4595, 4);
  await page.locator('#inspector').screenshot({ path: test.info().outputPath('inspector.png') });
});
