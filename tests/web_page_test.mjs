// The web page as a visitor's browser runs it: Debian's Chromium, driven by
// playwright-core, loads a copy of the built folder from a server on
// 127.0.0.1 that this test starts and stops. The canvas after N frames must
// equal, pixel for pixel, the headless host's PNG of frame N; Esc ends the
// show into the text screen and a click or a key starts it again from
// frame 1; the fire never runs faster than the 60 Hz retrace; a tap of Esc
// too short for a stop test does not stop it; nothing is fetched from
// anywhere but the folder, and nothing is logged to the console.
//
// Usage: node web_page_test.mjs BBSAD SITE_DIR
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const [bbsad, builtSite] = process.argv.slice(2);
const chromiumPath = '/usr/bin/chromium';
const chromiumFlags = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic',
                       '--no-first-run', '--disable-background-networking',
                       '--disable-component-update', '--disable-sync'];
const siteFiles = ['bbsad.js', 'bbsad.wasm', 'index.html', 'page.js', 'scan_codes.js'];
const width = 640, height = 480;

let failures = 0;
function check(ok, what) {
  if (!ok) {
    console.error(`FAIL: ${what}`);
    failures += 1;
  }
  return ok;
}

// The headless host's indexed PNG (8-bit, palette), turned into the RGBA a
// canvas holds.
function pngToRgba(file) {
  const data = fs.readFileSync(file);
  let pos = 8, header = null, palette = null;
  const idat = [];
  while (pos < data.length) {
    const length = data.readUInt32BE(pos), kind = data.toString('latin1', pos + 4, pos + 8);
    const chunk = data.subarray(pos + 8, pos + 8 + length);
    if (kind === 'IHDR') header = chunk;
    if (kind === 'PLTE') palette = chunk;
    if (kind === 'IDAT') idat.push(chunk);
    pos += 12 + length;
  }
  if (header === null || header.readUInt32BE(0) !== width || header.readUInt32BE(4) !== height ||
      header[8] !== 8 || header[9] !== 3 || palette === null) {
    throw new Error(`${file} is not a 640x480 8-bit indexed PNG`);
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const rgba = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(width);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    const line = Buffer.from(raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1)));
    for (let x = 0; x < width; ++x) {
      const a = x > 0 ? line[x - 1] : 0, b = previous[x], c = x > 0 ? previous[x - 1] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[x] = (line[x] + predicted) & 0xFF;
      palette.copy(rgba, 4 * (y * width + x), 3 * line[x], 3 * line[x] + 3);
      rgba[4 * (y * width + x) + 3] = 0xFF;
    }
    previous = line;
  }
  return rgba;
}

function headlessFrame(frames, work) {
  const png = path.join(work, `frame-${frames}.png`);
  const run = spawnSync(bbsad, ['--headless', '--frames', String(frames), '--png', png]);
  if (run.status !== 0) throw new Error(`${bbsad} --headless --frames ${frames}: ${run.stderr}`);
  return pngToRgba(png);
}

// Serves the folder's own files and nothing else, and remembers every request.
function serve(dir) {
  const types = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
                 '.wasm': 'application/wasm'};
  const requests = [];
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://127.0.0.1').pathname.slice(1) || 'index.html';
    const file = path.join(dir, name);
    const known = /^[\w.-]+$/.test(name) && fs.existsSync(file);
    requests.push({name, status: known ? 200 : 404});
    if (!known) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': types[path.extname(name)] ?? 'application/octet-stream'});
    response.end(fs.readFileSync(file));
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve({
    origin: `http://127.0.0.1:${server.address().port}`,
    requests,
    close: () => new Promise(done => server.close(done)),
  })));
}

async function canvasPixels(page) {
  const shot = await page.evaluate(() => {
    // Read through a copy, so the page's own canvas is never read back.
    const screen = document.getElementById('screen');
    const canvas = document.createElement('canvas');
    canvas.width = screen.width;
    canvas.height = screen.height;
    const copy = canvas.getContext('2d', {willReadFrequently: true});
    copy.drawImage(screen, 0, 0);
    const data = copy.getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = '';
    for (let i = 0; i < data.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return {width: canvas.width, height: canvas.height, base64: btoa(binary)};
  });
  return {width: shot.width, height: shot.height, rgba: Buffer.from(shot.base64, 'base64')};
}

function firstDifference(got, want) {
  if (got.width !== width || got.height !== height) return `canvas is ${got.width}x${got.height}`;
  for (let i = 0; i < want.length; ++i) {
    if (got.rgba[i] !== want[i]) {
      const pixel = i >> 2, x = pixel % width, y = Math.floor(pixel / width);
      return `pixel (${x}, ${y}) is ${[...got.rgba.subarray(4 * pixel, 4 * pixel + 4)]}, ` +
             `the headless host's is ${[...want.subarray(4 * pixel, 4 * pixel + 4)]}`;
    }
  }
  return null;
}

const state = page => page.evaluate(() => ({...document.body.dataset}));
async function waitForState(page, name, timeout = 10000) {
  try {
    await page.waitForSelector(`body[data-state="${name}"]`, {state: 'attached', timeout});
  } catch {
    throw new Error(`the page did not reach '${name}': ${JSON.stringify(await state(page))}`);
  }
}

// Whole steps of nearest-neighbour pixels: the 1400x1000 window fits
// 640x480 twice over.
async function expectShownTwiceOver(page, what) {
  const look = await page.evaluate(() => {
    const style = getComputedStyle(document.getElementById('screen'));
    return [style.width, style.height, style.imageRendering].join(' ');
  });
  check(look === '1280px 960px pixelated', `${what}: shown as ${look}, not 1280px 960px pixelated`);
}

async function expectFrame(page, frames, want, what) {
  const shown = await state(page);
  check(shown.frame === String(frames), `${what}: the page says frame ${shown.frame}, not ${frames}`);
  const difference = firstDifference(await canvasPixels(page), want);
  check(difference === null, `${what}: ${difference}`);
}

// The text screen: 720x400, black but for the cursor, which blinks in the
// top-left cell on scan lines 13 and 14.
async function expectTextScreen(page, what) {
  const seen = new Set();
  for (let tries = 0; tries < 40 && seen.size < 2; ++tries) {
    const screen = await canvasPixels(page);
    if (!check(screen.width === 720 && screen.height === 400,
               `${what}: the text screen is ${screen.width}x${screen.height}, not 720x400`)) {
      return;
    }
    let cursorPixels = 0, otherPixels = 0;
    for (let y = 0; y < 400; ++y) {
      for (let x = 0; x < 720; ++x) {
        const i = 4 * (y * 720 + x);
        const lit = screen.rgba[i] + screen.rgba[i + 1] + screen.rgba[i + 2] > 0;
        if (lit && x < 9 && (y === 13 || y === 14)) cursorPixels += 1;
        else if (lit) otherPixels += 1;
      }
    }
    if (!check(otherPixels === 0, `${what}: ${otherPixels} lit pixels outside the cursor`)) return;
    seen.add(cursorPixels);
    await page.waitForTimeout(60);
  }
  check(seen.has(18) && seen.has(0), `${what}: no blinking cursor (lit pixels seen: ${[...seen]})`);
}

async function main() {
  let chromium;
  try {
    ({chromium} = await import('playwright-core'));
  } catch {
    console.error('FAIL: playwright-core is not installed; scripts/test.sh installs it (npm ci)');
    return 1;
  }
  if (!fs.existsSync(chromiumPath)) {
    console.error(`FAIL: no Chromium at ${chromiumPath}; scripts/test.sh installs it`);
    return 1;
  }
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'bbsad-web-'));
  const site = path.join(work, 'site');
  const profile = path.join(work, 'profile');
  let server = null, browser = null;
  try {
    // The page must need nothing but its own folder: serve a copy of it.
    fs.mkdirSync(site);
    for (const file of siteFiles) fs.copyFileSync(path.join(builtSite, file), path.join(site, file));
    const expected = new Map([0, 1, 600].map(n => [n, headlessFrame(n, work)]));

    server = await serve(site);
    browser = await chromium.launchPersistentContext(profile, {
      executablePath: chromiumPath, headless: true, args: chromiumFlags,
      viewport: {width: 1400, height: 1000}, deviceScaleFactor: 1,
    });
    const messages = [], foreign = [];
    browser.on('request', request => {
      const url = request.url();
      if (!url.startsWith(server.origin + '/') && !url.startsWith('data:')) foreign.push(url);
    });
    const open = async (query, before) => {
      const page = await browser.newPage();
      page.on('console', message => {
        if (message.type() === 'error' || message.type() === 'warning') {
          messages.push(`${query}: console ${message.type()}: ${message.text()}`);
        }
      });
      page.on('pageerror', error => messages.push(`${query}: page error: ${error}`));
      if (before) await page.addInitScript(before);
      await page.goto(`${server.origin}/index.html${query}`);
      return page;
    };

    // After N frames the canvas is the headless host's PNG of frame N.
    for (const [frames, want] of expected) {
      const page = await open(`?frames=${frames}`);
      await waitForState(page, 'held', 60000);
      await expectFrame(page, frames, want, `frame ${frames}`);
      const {unpacedMs} = await state(page);
      console.log(`frame ${frames}: equal to the headless PNG; unpaced run took ${unpacedMs} ms`);
      if (frames === 600) await expectShownTwiceOver(page, 'frame 600');
      await page.close();
    }

    // Esc ends the show into the text screen; a click, then a key, start it
    // again, each time from frame 1.
    {
      const page = await open('?frames=1');
      await waitForState(page, 'held');
      await page.keyboard.down('Escape');
      await waitForState(page, 'text');
      await page.keyboard.up('Escape');
      await expectTextScreen(page, 'after Esc');
      await expectShownTwiceOver(page, 'the text screen');
      await page.mouse.click(700, 500);
      await waitForState(page, 'held');
      await expectFrame(page, 1, expected.get(1), 'frame 1 after a click');
      await page.keyboard.press('Escape');
      await waitForState(page, 'text');
      await page.keyboard.press('KeyR');
      await waitForState(page, 'held');
      await expectFrame(page, 1, expected.get(1), 'frame 1 after a key');
      await page.close();
    }

    // The show as a visitor sees it: paced by the card's 60 Hz retrace.
    {
      const page = await open('');
      await page.waitForFunction(() => Number(document.body.dataset.frame) >= 3);
      const sample = () => page.evaluate(() => [Number(document.body.dataset.frame),
                                                performance.now()]);
      const [frame0, time0] = await sample();
      await page.waitForTimeout(1000);
      // A space bar press, and an Esc pressed and released between two
      // stop tests, leave the show running.
      await page.keyboard.press('Space');
      await page.evaluate(() => {
        dispatchEvent(new KeyboardEvent('keydown', {code: 'Escape', key: 'Escape'}));
        dispatchEvent(new KeyboardEvent('keyup', {code: 'Escape', key: 'Escape'}));
      });
      await page.waitForTimeout(300);
      const [frame1, time1] = await sample();
      const allowed = Math.floor((time1 - time0) * 60 / 1000) + 2;
      check(frame1 - frame0 <= allowed,
            `${frame1 - frame0} frames in ${(time1 - time0).toFixed(0)} ms: faster than 60 Hz`);
      check(frame1 > frame0, 'the paced show did not go on');
      check((await state(page)).state === 'running', 'a space bar press or a tap of Esc ended the show');
      console.log(`paced: ${frame1 - frame0} frames in ${(time1 - time0).toFixed(0)} ms`);
      await page.keyboard.down('Escape');
      await waitForState(page, 'text', 5000);
      await page.keyboard.up('Escape');
      await page.close();
    }

    // Without WebAssembly, or with a bad hook, the page says so plainly.
    for (const [query, before, words] of [
      ['', () => { delete globalThis.WebAssembly; }, 'WebAssembly'],
      ['?frames=12x', null, '?frames='],
    ]) {
      const page = await open(query, before);
      await waitForState(page, 'failed');
      const text = await page.textContent('#message');
      check(await page.isVisible('#message') && text.includes(words),
            `${query || 'no WebAssembly'}: the message is '${text}'`);
      await page.close();
    }

    for (const message of messages) check(false, message);
    check(foreign.length === 0, `requests outside the folder: ${foreign.join(', ')}`);
    const missing = server.requests.filter(request => request.status !== 200);
    check(missing.length === 0, `requests for what the folder lacks: ${missing.map(r => r.name)}`);
  } finally {
    if (browser !== null) await browser.close();
    if (server !== null) await server.close();
    fs.rmSync(work, {recursive: true, force: true});
  }
  if (failures === 0) console.log('web page in chromium: all checks passed');
  return failures > 0 ? 1 : 0;
}

process.exitCode = await main().catch(error => {
  console.error(`FAIL: ${error.stack ?? error}`);
  return 1;
});
