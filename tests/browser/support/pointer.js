// Where a gauge pixel of an instance is on the page.

export async function pagePoint(page, instance, gx, gy) {
  const rect = await page.locator('#picture').boundingBox();
  const frame = await page.evaluate(() => {
    const canvas = document.getElementById('picture');
    return [canvas.width, canvas.height];
  });
  const [bx, by, bw, bh] = instance.box;
  const fx = bx + ((gx + 0.5) * bw) / instance.size[0];
  const fy = by + ((gy + 0.5) * bh) / instance.size[1];
  return { x: rect.x + (fx * rect.width) / frame[0], y: rect.y + (fy * rect.height) / frame[1] };
}

export function findInstance(session, gauge) {
  const found = session.instances.find((i) => i.gauge === gauge);
  if (!found) throw new Error(`no instance of ${gauge} in ${session.instances.map((i) => i.gauge)}`);
  return found;
}
