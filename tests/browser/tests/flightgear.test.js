// The page flying on FlightGear's web server (a fake one, played from a
// recorded session): the feed's pill, a knob turned on the picture written to
// FlightGear and confirmed in the log, and the word over the panel (and over
// a window's screen page) while the feed is lost or still connecting.
import { expect, test } from '@playwright/test';
import { mapping, startFakeFlightGear } from '../support/flightgear.js';
import { demoPanel, gaugesDir, startServe } from '../support/serve.js';
import { openPanel, session } from '../support/page.js';
import { findInstance, pagePoint } from '../support/pointer.js';
import { openScreen } from '../support/screen.js';

let flightgear;
let server;
async function flyOnFakeFlightGear(page) {
  flightgear = await startFakeFlightGear();
  server = await startServe([demoPanel, '--gauges', gaugesDir, '--flightgear', flightgear.address, '--protocol', mapping]);
  await openPanel(page, server.url);
}
test.afterEach(async () => {
  await server?.stop();
  await flightgear?.stop();
  server = flightgear = null;
});

test('turning the altimeter knob writes to FlightGear and logs its answer', async ({ page }) => {
  await flyOnFakeFlightGear(page);
  const pill = page.locator('#feed-status');
  await expect(pill).toContainText('FlightGear live');
  await expect(pill).toContainText(/age \d+\.\d\d s · \d+\.\d rec\/s/);
  await expect(page.locator('#feed-cover')).toBeHidden();

  const altimeter = findInstance(await session(page), 'Altimetro');
  const knob = await pagePoint(page, altimeter, 20, 270);
  await page.mouse.click(knob.x, knob.y);

  // The knob repeats while held: a click may step it more than once, each a write of its own.
  const writes = page.locator('#log li.log-write').filter({ hasText: 'altimeter-setting-down' });
  const sent = writes.filter({ has: page.locator('.write-sent') });
  const confirmed = writes.filter({ has: page.locator('.write-confirmed') });
  await expect(sent.first()).toContainText('/instrumentation/altimeter/setting-inhg');
  await expect(confirmed.first()).toContainText(/FlightGear: 29\.91/);
  // Every write sent is confirmed (both counted together: a held knob may still be writing).
  await expect.poll(async () => (await confirmed.count()) === (await sent.count())).toBe(true);
  await expect(page.locator('#log li.log-write .write-failed')).toHaveCount(0);
  await page.screenshot({ path: test.info().outputPath('page.png') });
});

test('a lost feed says so over the panel until FlightGear is back', async ({ page }) => {
  await flyOnFakeFlightGear(page);
  const cover = page.locator('#feed-cover');
  const screen = await page.context().newPage();
  expect(await openScreen(screen, new URL('/screen/Window00', server.url).href)).toEqual([]);
  const screenCover = screen.locator('#screen-feed');
  await expect(page.locator('#feed-status')).toContainText('FlightGear live');
  await expect(screenCover).toBeHidden();
  flightgear.pause();
  await expect(cover).toBeVisible();
  await expect(screenCover.locator('.feed-word')).toHaveText('lost');
  await expect(cover.locator('.feed-word')).toHaveText('lost');
  await expect(cover.locator('.feed-detail')).toContainText(`no data from ${flightgear.address}`);
  await expect(page.locator('#feed-status')).toContainText('FlightGear lost');
  // The mapping's lost failure is set: the page's failure switch shows it.
  await expect.poll(async () => (await session(page)).failed).toContain(20);
  await page.locator('#picture-frame').screenshot({ path: test.info().outputPath('lost.png') });
  await screen.screenshot({ path: test.info().outputPath('screen-lost.png') });
  flightgear.resume();
  await expect(cover).toBeHidden();
  await expect(screenCover).toBeHidden();
  await expect.poll(async () => (await session(page)).failed).not.toContain(20);
});

test('before FlightGear answers, the panel says it is connecting', async ({ page }) => {
  // Nothing listens on the port of a fake that stopped.
  const gone = await startFakeFlightGear();
  await gone.stop();
  const serving = await startServe([demoPanel, '--gauges', gaugesDir, '--flightgear', gone.address, '--protocol', mapping]);
  try {
    await openPanel(page, serving.url);
    const cover = page.locator('#feed-cover');
    await expect(cover.locator('.feed-word')).toHaveText('connecting');
    await expect(cover.locator('.feed-detail')).toContainText(`waiting for ${gone.address}`);
    await expect(page.locator('#feed-status')).toContainText('FlightGear connecting');
  } finally {
    await serving.stop();
  }
});
