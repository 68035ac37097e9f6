// Reading the served page: its picture, its readiness, the server's state.

import { expect } from '@playwright/test';

// Opens the page and waits until the whole first frame is on the canvas.
export async function openPanel(page, url) {
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  await page.goto(url);
  await expect(page.locator('#connection')).toHaveText('live');
  await page.waitForFunction(() => window.panelStats && window.panelStats.framesShown > 0);
  return problems;
}

// The differences between the canvas (or a box of it) and a PNG of the same size.
export async function compareWithPng(page, png, box = null) {
  return page.evaluate(
    async ({ base64, box }) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }), {
        colorSpaceConversion: 'none',
        premultiplyAlpha: 'none',
      });
      const canvas = document.getElementById('picture');
      const [x, y, width, height] = box || [0, 0, canvas.width, canvas.height];
      if (!box && (bitmap.width !== canvas.width || bitmap.height !== canvas.height))
        return { sizeMismatch: [bitmap.width, bitmap.height, canvas.width, canvas.height] };
      const scratch = new OffscreenCanvas(width, height);
      const scratchContext = scratch.getContext('2d');
      scratchContext.drawImage(bitmap, -x, -y); // the PNG is of the whole frame
      const expected = scratchContext.getImageData(0, 0, width, height).data;
      const actual = canvas.getContext('2d').getImageData(x, y, width, height).data;
      let differing = 0;
      let largest = 0;
      // Colours as seen over black, so that a transparent pixel's colour does not count.
      for (let i = 0; i < actual.length; i += 4) {
        const a = actual[i + 3] / 255;
        const e = expected[i + 3] / 255;
        const d = Math.max(
          Math.abs(actual[i] * a - expected[i] * e),
          Math.abs(actual[i + 1] * a - expected[i + 1] * e),
          Math.abs(actual[i + 2] * a - expected[i + 2] * e),
          Math.abs(actual[i + 3] - expected[i + 3]),
        );
        if (d > 0) differing += 1;
        largest = Math.max(largest, d);
      }
      return { differing, share: differing / (width * height), largest };
    },
    { base64: png.toString('base64'), box },
  );
}

// The canvas pixels of a box, for comparing the same box at two moments.
export async function boxPixels(page, box) {
  return page.evaluate(([x, y, width, height]) => {
    const data = document.getElementById('picture').getContext('2d').getImageData(x, y, width, height).data;
    let sum = 0;
    let hash = 2166136261;
    for (let i = 0; i < data.length; i += 4) {
      sum += 0.2126 * data[i] + 0.7152 * data[i + 1] + 0.0722 * data[i + 2];
      hash = Math.imul(hash ^ (data[i] | (data[i + 1] << 8) | (data[i + 2] << 16)), 16777619) >>> 0;
    }
    return { luminance: sum / (width * height), hash };
  }, box);
}

// A GET of the API from the page's own server, outside the page.
export async function api(page, path) {
  const response = await page.request.get(new URL(path, page.url()).href);
  if (!response.ok()) throw new Error(`${path}: ${response.status()} ${await response.text()}`);
  return response;
}

export async function session(page) {
  return (await api(page, '/api/session')).json();
}

export async function elementsOf(page, instance) {
  const state = await (await api(page, '/api/state')).json();
  return state.instances.find((i) => i.instance === instance).elements;
}

// Waits until a frame newer than now has been drawn.
export async function nextFrames(page, count = 2) {
  const start = await page.evaluate(() => window.panelStats.framesShown);
  await page.waitForFunction((n) => window.panelStats.framesShown >= n, start + count);
}
