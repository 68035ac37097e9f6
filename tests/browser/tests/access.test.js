// Who may drive the panel, in the browser: a tokened URL opened from a link
// on another site, and a read-only server's pages.
import http from 'node:http';
import { expect, test } from '@playwright/test';
import { corvel, demoPanel, gaugesDir, startServe } from '../support/serve.js';
import { openPanel } from '../support/page.js';
import { findInstance, pagePoint } from '../support/pointer.js';
import { openScreen, screenPoint } from '../support/screen.js';

// A page of another site (localhost is another site than 127.0.0.1) with one link.
async function linkPage(href) {
  const other = http.createServer((request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end(`<!doctype html><title>elsewhere</title><a id="go" href="${href}">the panel</a>`);
  });
  await new Promise((resolve) => other.listen(0, 'localhost', resolve));
  return { url: `http://localhost:${other.address().port}/`, close: () => new Promise((resolve) => other.close(resolve)) };
}

test('a tokened URL opened from another site trades its token for a cookie', async ({ page }) => {
  const server = await startServe([demoPanel, '--gauges', gaugesDir, '--token', 'auto']);
  const token = new URL(server.url).searchParams.get('token');
  expect(token).toHaveLength(43);
  const screen = new URL('/screen/Window00', server.url);
  screen.searchParams.set('token', token);
  const other = await linkPage(screen.href);
  try {
    await page.goto(other.url);
    await page.click('#go');
    // The refresh page sends the browser on to the screen, without the token.
    await expect(page).toHaveURL(new URL('/screen/Window00', server.url).href);
    await page.waitForFunction(() => window.screenStats && window.screenStats.framesShown > 0);
    await expect(page.locator('#screen-status')).toBeHidden();
    // The cookie carries the page's own requests; requests without it are refused.
    const anonymous = await page.request.get(new URL('/api/state', server.url).href, { headers: { Cookie: '' } });
    expect(anonymous.status()).toBe(401);
    // The main page too.
    await page.goto(new URL('/', server.url).href);
    await expect(page.locator('#connection')).toHaveText('live');
  } finally {
    await other.close();
    await server.stop();
  }
});

test('a read-only page watches without controls', async ({ page }) => {
  const server = await startServe([corvel, 'Altimetro', '--read-only']);
  try {
    const posts = [];
    page.on('request', (request) => request.method() === 'POST' && posts.push(request.url()));
    await openPanel(page, server.url);
    await expect(page.locator('#read-only')).toBeVisible();
    await expect(page.locator('#script-panel')).toBeHidden();
    for (const control of ['#variables-panel', '#failures-panel', '#night'])
      expect(await page.locator(control).evaluate((element) => element.closest('[inert]') !== null)).toBe(true);
    const altimeter = findInstance(await (await page.request.get(new URL('/api/session', server.url).href)).json(), 'Altimetro');
    const knob = await pagePoint(page, altimeter, 20, 270);
    await page.mouse.click(knob.x, knob.y);

    await openScreen(page, new URL('/screen/Altimetro', server.url).href);
    const onScreen = await screenPoint(page, altimeter, 20, 270);
    await page.mouse.move(onScreen.x, onScreen.y);
    await page.mouse.click(onScreen.x, onScreen.y);
    await page.waitForTimeout(300);
    expect(posts).toEqual([]);
  } finally {
    await server.stop();
  }
});
