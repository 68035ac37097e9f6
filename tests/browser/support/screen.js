// Reading a screen page (/screen/NAME): its readiness, where a gauge pixel is
// on it, its picture, and touches that last.

import { expect } from '@playwright/test';

// Opens the screen and waits until its first whole frame is drawn.
export async function openScreen(page, url) {
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  await page.goto(url);
  await page.waitForFunction(() => window.screenStats && window.screenStats.framesShown > 0);
  await expect(page.locator('#screen-status')).toBeHidden();
  return problems;
}

// The canvas's box on the page and its size in frame pixels.
export async function screenBox(page) {
  const box = await page.locator('#screen').boundingBox();
  const frame = await page.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height]);
  return { box, frame };
}

// Where gauge pixel (gx, gy) of `instance` is on the page.
export async function screenPoint(page, instance, gx, gy) {
  const { box, frame } = await screenBox(page);
  const [bx, by, bw, bh] = instance.box;
  const fx = bx + ((gx + 0.5) * bw) / instance.size[0];
  const fy = by + ((gy + 0.5) * bh) / instance.size[1];
  return { x: box.x + (fx * box.width) / frame[0], y: box.y + (fy * box.height) / frame[1] };
}

// A box of the canvas in frame pixels: its mean luminance and a hash.
export async function screenPixels(page, [x, y, width, height]) {
  return page.evaluate(
    ([x, y, width, height]) => {
      const data = document.getElementById('screen').getContext('2d').getImageData(x, y, width, height).data;
      let sum = 0;
      let hash = 2166136261;
      for (let i = 0; i < data.length; i += 4) {
        sum += 0.2126 * data[i] + 0.7152 * data[i + 1] + 0.0722 * data[i + 2];
        hash = Math.imul(hash ^ (data[i] | (data[i + 1] << 8) | (data[i + 2] << 16)), 16777619) >>> 0;
      }
      return { luminance: sum / (width * height), hash };
    },
    [x, y, width, height],
  );
}

// A finger held on the screen for `ms`, as real touch events (Playwright's
// touchscreen only taps).
export async function touchHold(page, point, ms) {
  const cdp = await page.context().newCDPSession(page);
  const touchPoints = [{ x: point.x, y: point.y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints });
  await page.waitForTimeout(ms);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

// Counts the key events the server sends, by id, from inside the page.
export async function countKeys(page) {
  await page.evaluate(() => {
    window.keyCounts = {};
    const stream = new EventSource(`/api/events${location.pathname.startsWith('/screen/') ? `?window=${location.pathname.slice(8)}` : ''}`);
    stream.addEventListener('keys', (event) => {
      for (const [id] of JSON.parse(event.data).events) window.keyCounts[id] = (window.keyCounts[id] || 0) + 1;
    });
    window.keyStream = stream;
  });
  await page.waitForFunction(() => window.keyStream.readyState === EventSource.OPEN);
  return (id) => page.evaluate((key) => window.keyCounts[key] || 0, id);
}
