// The web page as a visitor's browser runs it: Debian's Chromium, driven by
// playwright-core, loads a copy of the built folder from a server on
// 127.0.0.1 that this test starts and stops. The screen after N frames must
// equal, pixel for pixel, the headless host's PNG of frame N, in whole
// steps of the display's pixels at pixel ratios 1 to 3; at 60 Hz each
// display refresh shows the next fire frame; Esc, or a long press on a
// touch screen, ends the show into the text screen and a click, a tap or a
// key starts it again from frame 1; small windows show the whole picture;
// every failure is the page's own centred message; the page names the
// board, has its icon and caption, and runs embedded in another page;
// nothing is fetched from anywhere but the folder, and nothing is logged to
// the console. The site bbsad-make-site makes from another picture shows
// that picture, in its own colours, with its board's words and icon.
//
// Usage: node web_page_test.mjs BBSAD SITE_DIR AD_DESCRIPTION MAKE_SITE MAKE_ICON OTHER_PICTURE
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import omggif from 'omggif';

const {GifReader} = omggif;

const [bbsad, builtSite, adDescription, makeSite, makeIcon, otherPicture] = process.argv.slice(2);
const chromiumPath = '/usr/bin/chromium';
const chromiumFlags = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic',
                       '--no-first-run', '--disable-background-networking',
                       '--disable-component-update', '--disable-sync'];
const siteFiles = ['bbsad.js', 'bbsad.wasm', 'favicon.png', 'index.html', 'page.js', 'picture.png',
                   'scan_codes.js'];
const width = 640, height = 480;
// The board's name: the first line under [title] in the ad's description.
const boardName = /^\[title\]\s*\n(?:#.*\n|\s*\n)*\s*(.+?)\s*$/m.exec(
  fs.readFileSync(adDescription, 'utf8'))[1];
// How README tells a board to put the page on its own site.
const embedSnippet = /<iframe [^]*?<\/iframe>/.exec(
  fs.readFileSync(new URL('../README.md', import.meta.url), 'utf8'))[0];

let failures = 0;
function check(ok, what) {
  if (!ok) {
    console.error(`FAIL: ${what}`);
    failures += 1;
  }
  return ok;
}

// A PNG as RGBA: the headless host's 8-bit indexed frames (palette from
// the DAC) and the browser's 8-bit RGB or RGBA screenshots.
function decodePng(data, what) {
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
  const channels = {2: 3, 3: 1, 6: 4}[header?.[9]];
  if (header === null || header[8] !== 8 || channels === undefined || header[12] !== 0 ||
      (header[9] === 3 && palette === null)) {
    throw new Error(`${what} is not an 8-bit RGB, RGBA or indexed PNG`);
  }
  const w = header.readUInt32BE(0), h = header.readUInt32BE(4), stride = w * channels;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const rgba = Buffer.alloc(w * h * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < h; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0, b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + predicted) & 0xFF;
    }
    for (let x = 0; x < w; ++x) {
      const out = 4 * (y * w + x);
      if (channels === 1) palette.copy(rgba, out, 3 * line[x], 3 * line[x] + 3);
      else line.copy(rgba, out, channels * x, channels * x + 3);
      rgba[out + 3] = 0xFF;
    }
    previous = line;
  }
  return {width: w, height: h, rgba, palette};
}

// An 8-bit PNG of one row filter, for pictures to preview: indexed with a
// palette, or RGB.
const crcTable = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function encodePng(w, h, pixels, palette = null) {
  const crc32 = bytes => {
    let c = 0xFFFFFFFF;
    for (const byte of bytes) c = crcTable[(c ^ byte) & 0xFF] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
  };
  const chunk = (kind, data) => {
    const head = Buffer.alloc(8), tail = Buffer.alloc(4);
    head.writeUInt32BE(data.length);
    head.write(kind, 4, 'latin1');
    tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])));
    return Buffer.concat([head, data, tail]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(w, 0);
  header.writeUInt32BE(h, 4);
  header[8] = 8;
  header[9] = palette ? 3 : 2;
  const stride = palette ? w : 3 * w, raw = Buffer.alloc(h * (stride + 1));
  for (let y = 0; y < h; ++y) pixels.copy(raw, y * (stride + 1) + 1, y * stride, (y + 1) * stride);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]),
                        chunk('IHDR', header), ...(palette ? [chunk('PLTE', palette)] : []),
                        chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

// Another ad: its picture with a description beside it (my-ad.png's
// my-ad.txt), made into a site by bbsad-make-site.
const otherBoard = 'Neon & "Dusk" <BBS>';
const otherPitch = 'Sunsets every night: 300 baud to 33.6k';
const otherPhone = '(555) 010-4477';
function otherAd(work) {
  const folder = path.join(work, 'other-ad');
  fs.mkdirSync(folder);
  const picture = path.join(folder, 'my-ad.png');
  fs.copyFileSync(otherPicture, picture);
  fs.writeFileSync(path.join(folder, 'my-ad.txt'),
                   `[title]\n${otherBoard}\n[left]\n${otherPhone}\n[right]\nOpen all night\n` +
                   `[banner]\n${otherPitch}\n`);
  const site = path.join(folder, 'site');
  const run = spawnSync(makeSite, [picture, '-o', site]);
  if (run.status !== 0) throw new Error(`${makeSite} ${picture}: ${run.stderr}`);
  const icon = path.join(folder, 'icon.png');
  const drawn = spawnSync(makeIcon, [picture, '32', icon]);
  if (drawn.status !== 0) throw new Error(`${makeIcon} ${picture}: ${drawn.stderr}`);
  return {picture, site, icon};
}

function pngToRgba(file) {
  const png = decodePng(fs.readFileSync(file), file);
  if (png.width !== width || png.height !== height) throw new Error(`${file} is not 640x480`);
  return png.rgba;
}

function headlessFrame(frames, work, picture = null) {
  const png = path.join(work, `frame-${frames}.png`);
  const run = spawnSync(bbsad, ['--headless', '--frames', String(frames), '--png', png,
                                ...(picture ? ['--picture', picture] : [])]);
  if (run.status !== 0) throw new Error(`${bbsad} --headless --frames ${frames}: ${run.stderr}`);
  return pngToRgba(png);
}

// What the window says of a picture file it refuses, with the file's own
// name where it names the path.
function windowRefusal(file) {
  const run = spawnSync(bbsad, ['--headless', '--frames', '0', '--picture', file]);
  if (run.status === 0) throw new Error(`${bbsad} took ${file}`);
  return run.stderr.toString().trim().replace(/^bbsad: /, '').replace(file, path.basename(file));
}

// Pictures to preview: one of the visitor's own (the built-in one with a
// green bar in its own colour 200 and a blue one in colour 250), and some
// the window refuses.
function previewPictures(work) {
  const raw = path.join(work, 'frame-0.raw'), png = path.join(work, 'frame-0-pal.png');
  const run = spawnSync(bbsad, ['--headless', '--frames', '0', '--raw', raw, '--png', png]);
  if (run.status !== 0) throw new Error(`${bbsad} --headless --raw: ${run.stderr}`);
  const indices = fs.readFileSync(raw);
  const palette = Buffer.from(decodePng(fs.readFileSync(png), png).palette);
  palette.set([0, 255, 0], 3 * 200);
  palette.set([40, 80, 255], 3 * 250);
  for (let y = 4; y < 24; ++y) {
    indices.fill(200, y * width + 20, y * width + 300);
    indices.fill(250, y * width + 340, y * width + 620);
  }
  const fire = Buffer.from(indices);
  fire[262144 + 1000] = 7;
  const pictures = {
    'my-ad.png': encodePng(width, height, indices, palette),
    'fire-pixel.png': encodePng(width, height, fire, palette),
    'rgb.png': encodePng(width, height, Buffer.alloc(width * height * 3, 0x40)),
    'small.png': encodePng(320, 200, Buffer.alloc(320 * 200), palette),
    'notes.png': Buffer.from('not a picture\n'),
  };
  pictures['cut-short.png'] = pictures['my-ad.png'].subarray(0, 4000);
  const files = {};
  for (const [name, bytes] of Object.entries(pictures)) {
    files[name] = path.join(work, name);
    fs.writeFileSync(files[name], bytes);
  }
  return {pictures, files};
}

// Serves the folder's own files and nothing else, and remembers every
// request. Under /no-wasm/ the folder lacks bbsad.wasm, under /no-picture/
// picture.png; under /stalled/ bbsad.wasm's request is never answered, as
// from a server that hangs.
function serve(dir) {
  const types = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
                 '.wasm': 'application/wasm', '.png': 'image/png'};
  const requests = [], stalled = [];
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1').pathname;
    const [, folder, file] = /^\/(?:(no-wasm|no-picture|stalled)\/)?(.*)$/.exec(url);
    const name = file || 'index.html';
    const local = path.join(dir, name);
    if (folder === 'stalled' && name === 'bbsad.wasm') {
      requests.push({url, status: 'stalled'});
      stalled.push(response);
      return;
    }
    const known = /^[\w.-]+(\/[\w.-]+)*$/.test(name) && !name.split('/').includes('..') &&
                  fs.existsSync(local) && fs.statSync(local).isFile() &&
                  !(folder === 'no-wasm' && name === 'bbsad.wasm') &&
                  !(folder === 'no-picture' && name === 'picture.png');
    requests.push({url, status: known ? 200 : 404});
    if (!known) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': types[path.extname(name)] ?? 'application/octet-stream'});
    response.end(fs.readFileSync(local));
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve({
    origin: `http://127.0.0.1:${server.address().port}`,
    requests,
    close: () => {
      for (const response of stalled) response.destroy();
      return new Promise(done => server.close(done));
    },
  })));
}

// The screen canvas's pixels and the box the page draws the card's picture
// in. The canvas holds the display's own pixels; it sits at the page's top
// left corner.
async function screenPixels(page) {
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
    return {width: canvas.width, height: canvas.height, base64: btoa(binary),
            box: document.body.dataset.box};
  });
  const [x, y, w, h] = shot.box.split(' ').map(Number);
  return {width: shot.width, height: shot.height, rgba: Buffer.from(shot.base64, 'base64'),
          box: {x, y, w, h}};
}

// The picture of w x h the box shows, read at the centre of each of its
// pixels' places: exact for a nearest-neighbour drawing at any scale of 1
// or more.
function sampleBack(shot, w, h) {
  const {box} = shot, out = Buffer.alloc(w * h * 4);
  for (let y = 0; y < h; ++y) {
    const sy = box.y + Math.floor((y + 0.5) * box.h / h);
    for (let x = 0; x < w; ++x) {
      const sx = box.x + Math.floor((x + 0.5) * box.w / w);
      shot.rgba.copy(out, 4 * (y * w + x), 4 * (sy * shot.width + sx), 4 * (sy * shot.width + sx) + 4);
    }
  }
  return out;
}

// Whether every display pixel of the box is its picture pixel, whole steps
// of 'step' display pixels each, and everything around the box is black.
function firstScaledDifference(shot, want, step) {
  const {box} = shot;
  if (box.w !== width * step || box.h !== height * step) {
    return `the box is ${box.w}x${box.h}, not ${width * step}x${height * step}`;
  }
  for (let y = 0; y < shot.height; ++y) {
    for (let x = 0; x < shot.width; ++x) {
      const i = 4 * (y * shot.width + x);
      const inside = x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h;
      const j = inside ? 4 * (Math.floor((y - box.y) / step) * width + Math.floor((x - box.x) / step)) : -1;
      for (let c = 0; c < 3; ++c) {
        const expected = inside ? want[j + c] : 0;
        if (shot.rgba[i + c] !== expected) {
          return `display pixel (${x}, ${y}) is ${[...shot.rgba.subarray(i, i + 3)]}, not ` +
                 (inside ? `${[...want.subarray(j, j + 3)]} of picture pixel ` +
                           `(${(x - box.x) / step | 0}, ${(y - box.y) / step | 0})` : 'black');
        }
      }
    }
  }
  return null;
}

function firstDifference(got, want) {
  for (let i = 0; i < want.length; ++i) {
    if (got[i] !== want[i]) {
      const pixel = i >> 2, x = pixel % width, y = Math.floor(pixel / width);
      return `pixel (${x}, ${y}) is ${[...got.subarray(4 * pixel, 4 * pixel + 4)]}, ` +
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

async function expectFrame(page, frames, want, what, step = 2) {
  const shown = await state(page);
  check(shown.frame === String(frames), `${what}: the page says frame ${shown.frame}, not ${frames}`);
  const difference = firstScaledDifference(await screenPixels(page), want, step);
  check(difference === null, `${what}: ${difference}`);
}

// The text screen: 720x400, black but for the cursor, which blinks in the
// top-left cell on scan lines 13 and 14, in the box the picture fills.
async function expectTextScreen(page, what) {
  const seen = new Set();
  for (let tries = 0; tries < 40 && seen.size < 2; ++tries) {
    const shot = await screenPixels(page);
    if (!check(shot.box.w === 1280 && shot.box.h === 960,
               `${what}: the text screen's box is ${shot.box.w}x${shot.box.h}, not 1280x960`)) {
      return;
    }
    const screen = sampleBack(shot, 720, 400);
    let cursorPixels = 0, otherPixels = 0;
    for (let y = 0; y < 400; ++y) {
      for (let x = 0; x < 720; ++x) {
        const i = 4 * (y * 720 + x);
        const lit = screen[i] + screen[i + 1] + screen[i + 2] > 0;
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

// The fire as the headless host draws it, frame by frame: a hash of rows
// 409 to 479 of frames 1 to n, from one GIF of every frame.
const fireTop = 409;
function fireHash(rgba, rowBytes) {
  let hash = 0x811C9DC5;
  for (let i = fireTop * rowBytes; i < rgba.length; i += 4) {
    hash = Math.imul(hash ^ (rgba[i] | rgba[i + 1] << 8 | rgba[i + 2] << 16), 0x01000193);
  }
  return hash >>> 0;
}

function headlessFireFrames(frames, work) {
  const gif = path.join(work, 'fire.gif');
  const run = spawnSync(bbsad, ['--headless', '--frames', String(frames), '--gif', gif,
                                '--gif-every', '1']);
  if (run.status !== 0) throw new Error(`${bbsad} --headless --gif: ${run.stderr}`);
  const reader = new GifReader(fs.readFileSync(gif));
  const rgba = new Uint8Array(width * height * 4);
  const hashes = new Map();
  for (let i = 0; i < reader.numFrames(); ++i) {
    reader.decodeAndBlitFrameRGBA(i, rgba);
    hashes.set(fireHash(rgba, width * 4), i + 1);
  }
  return hashes;
}

// Which fire frame the screen shows at each animation frame: the rows of
// the fire read back at each frame's start and matched to the headless
// host's. watchFire starts looking (it returns once the first look is
// taken); fireSeen waits 'ms' milliseconds more and tells what was seen.
function watchFire(page) {
  return page.evaluate(([fireTop, width, height]) => new Promise(started => {
    const screen = document.getElementById('screen');
    const copy = document.createElement('canvas');
    copy.width = width;
    copy.height = height;
    const context = copy.getContext('2d', {willReadFrequently: true});
    context.imageSmoothingEnabled = false;
    const samples = window.fireSamples = [];
    const look = now => {
      const [x, y, w, h] = (document.body.dataset.box ?? `0 0 ${width} ${height}`).split(' ').map(Number);
      const step = h / height;
      context.drawImage(screen, x, y + fireTop * step, w, (height - fireTop) * step,
                        0, fireTop, width, height - fireTop);
      const data = context.getImageData(0, 0, width, height).data;
      let hash = 0x811C9DC5;
      for (let i = fireTop * width * 4; i < data.length; i += 4) {
        hash = Math.imul(hash ^ (data[i] | data[i + 1] << 8 | data[i + 2] << 16), 0x01000193);
      }
      samples.push([now, hash >>> 0]);
      if (samples.length === 1) started();
      if (!window.fireWatchStopped) requestAnimationFrame(look);
    };
    window.fireWatchStopped = false;
    requestAnimationFrame(look);
  }), [fireTop, width, height]);
}

async function fireSeen(page, ms, hashes) {
  await page.waitForTimeout(ms);
  const samples = await page.evaluate(() => {
    window.fireWatchStopped = true;
    return window.fireSamples;
  });
  return samples.map(([time, hash]) => ({time, frame: hashes.get(hash) ?? null}));
}

// Frames never shown and frames shown twice, between animation frames a
// display refresh apart; those around a longer or shorter gap (the machine
// stalled) are counted apart.
function stutter(samples) {
  const counts = {frames: 0, skipped: 0, repeated: 0, aroundStalls: 0, unknown: 0, first: null};
  const matched = samples.filter(sample => sample.frame !== null);
  counts.unknown = samples.length - matched.length;
  counts.first = matched[0]?.frame ?? null;
  for (let i = 1; i < matched.length; ++i) {
    const advance = matched[i].frame - matched[i - 1].frame;
    const gap = (matched[i].time - matched[i - 1].time) * 60 / 1000;
    counts.frames += 1;
    if (advance === 1) continue;
    if (Math.abs(gap - 1) > 0.25) counts.aroundStalls += 1;
    else if (advance === 0) counts.repeated += 1;
    else counts.skipped += advance - 1;
  }
  return counts;
}

// How the page's box and messages sit in the window.
const layoutOf = page => page.evaluate(() => {
  const rect = element => {
    const r = element.getBoundingClientRect();
    return {left: r.left, right: r.right, top: r.top, bottom: r.bottom,
            visible: r.width > 0 && r.height > 0 && getComputedStyle(element).visibility !== 'hidden'};
  };
  return {
    window: {width: innerWidth, height: innerHeight},
    ratio: devicePixelRatio,
    message: rect(document.getElementById('message')),
    screen: rect(document.getElementById('screen')),
    caption: rect(document.getElementById('caption')),
    reduced: rect(document.getElementById('reduced')),
    messageFont: parseFloat(getComputedStyle(document.getElementById('message')).fontSize),
    box: document.body.dataset.box,
  };
});

async function expectCentredMessage(page, words, what) {
  const layout = await layoutOf(page);
  const text = await page.textContent('#message');
  check(layout.message.visible && words.every(word => text.includes(word)),
        `${what}: the message is '${text}'`);
  check(!layout.screen.visible, `${what}: the screen still takes room beside the message`);
  const middle = (layout.message.left + layout.message.right) / 2;
  check(Math.abs(middle - layout.window.width / 2) <= 1 && layout.message.left >= 0 &&
        layout.message.right <= layout.window.width,
        `${what}: the message spans ${layout.message.left}..${layout.message.right} ` +
        `of a window ${layout.window.width} wide`);
  check(layout.messageFont >= 14, `${what}: the message's text is ${layout.messageFont}px`);
  for (const word of ['abort', 'ASSERTIONS', 'RuntimeError']) {
    check(!text.includes(word), `${what}: the message shows the module's own words: '${text}'`);
  }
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
  let server = null, browser = null;
  try {
    // The page must need nothing but its own folder: serve a copy of it,
    // and a page of another site that embeds it.
    fs.mkdirSync(site);
    fs.cpSync(builtSite, site, {recursive: true});
    // The same site with a picture the show refuses.
    const refusedPicture = path.join(work, 'refused', 'picture.png');
    fs.mkdirSync(path.dirname(refusedPicture));
    fs.writeFileSync(refusedPicture, encodePng(320, 200, Buffer.alloc(320 * 200),
                                               Buffer.alloc(3 * 256)));
    fs.cpSync(builtSite, path.join(site, 'refused'), {recursive: true});
    fs.copyFileSync(refusedPicture, path.join(site, 'refused', 'picture.png'));
    // Another ad's site, made by bbsad-make-site from its picture and the
    // description beside it, in words HTML must escape.
    const other = otherAd(work);
    fs.renameSync(other.site, path.join(site, 'other'));
    fs.writeFileSync(path.join(site, 'embedding.html'),
                     '<!DOCTYPE html><title>A board\'s home page</title>' +
                     '<link rel="icon" href="data:,"><p>Our ad:</p>' +
                     embedSnippet.replace(/src="[^"]*"/, 'src="index.html?caption=0"'));
    // README tells the site's size as it is, raw and gzipped, within 5%:
    // the page, and lib/, which loads only to preview a picture.
    const readme = fs.readFileSync(new URL('../README.md', import.meta.url), 'utf8');
    const said = /`favicon.png`; (\d+) KB, (\d+) KB gzipped, and `lib\/`, (\d+) KB, (\d+) KB gzipped/
      .exec(readme)?.slice(1).map(Number) ?? [];
    const sizes = files => [files.reduce((sum, bytes) => sum + bytes.length, 0) / 1000,
                            files.reduce((sum, bytes) => sum + zlib.gzipSync(bytes, {level: 9}).length, 0) / 1000];
    const libFiles = fs.readdirSync(path.join(site, 'lib'), {recursive: true})
      .map(file => path.join(site, 'lib', file)).filter(file => fs.statSync(file).isFile());
    const measured = [...sizes(siteFiles.map(file => fs.readFileSync(path.join(site, file)))),
                      ...sizes(libFiles.map(file => fs.readFileSync(file)))];
    check(said.length === 4 && said.every((size, i) => Math.abs(size / measured[i] - 1) <= 0.05),
          `README says ${said.join(', ')} KB; the page is ${measured.map(n => n.toFixed(0)).join(', ')} KB`);
    const expected = new Map([0, 1, 600].map(n => [n, headlessFrame(n, work)]));
    const fireHashes = headlessFireFrames(900, work);

    server = await serve(site);
    browser = await chromium.launch({executablePath: chromiumPath, headless: true,
                                     args: chromiumFlags});
    const messages = [], foreign = [];
    const newContext = async options => {
      const context = await browser.newContext({viewport: {width: 1400, height: 1000},
                                                deviceScaleFactor: 1, ...options});
      context.on('request', request => {
        const url = request.url();
        if (!url.startsWith(server.origin + '/') && !url.startsWith('data:') &&
            !url.startsWith(`file://${site}/`)) {
          foreign.push(url);
        }
      });
      return context;
    };
    const desk = await newContext({});
    const open = async (query, {before = null, context = desk, folder = '', quiet = false} = {}) => {
      const page = await context.newPage();
      page.on('console', message => {
        if (!quiet && (message.type() === 'error' || message.type() === 'warning')) {
          messages.push(`${folder}${query}: console ${message.type()}: ${message.text()}`);
        }
      });
      page.on('pageerror', error => messages.push(`${folder}${query}: page error: ${error}`));
      if (before) await page.addInitScript(before);
      await page.goto(`${server.origin}/${folder}index.html${query}`);
      return page;
    };

    // After N frames the screen is the headless host's PNG of frame N,
    // twice over in the 1400x1000 window.
    for (const [frames, want] of expected) {
      const page = await open(`?frames=${frames}`);
      await waitForState(page, 'held', 60000);
      await expectFrame(page, frames, want, `frame ${frames}`);
      const {unpacedMs} = await state(page);
      console.log(`frame ${frames}: equal to the headless PNG; unpaced run took ${unpacedMs} ms`);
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

    // The show as a visitor sees it: one fire frame at each of the
    // display's 60 Hz refreshes, none left out or shown twice.
    {
      const page = await open('');
      await page.waitForFunction(() => Number(document.body.dataset.frame) >= 3);
      await watchFire(page);
      const samples = await fireSeen(page, 5000, fireHashes);
      const counts = stutter(samples);
      console.log(`paced, 5 s at 60 Hz: ${JSON.stringify(counts)}`);
      check(counts.frames >= 200, `only ${counts.frames} animation frames in 5 s`);
      check(counts.unknown === 0, `${counts.unknown} animation frames showed no headless frame's fire`);
      check(counts.skipped === 0 && counts.repeated === 0,
            `${counts.skipped} fire frames never shown, ${counts.repeated} shown twice`);
      // A space bar press, and an Esc pressed and released between two
      // stop tests, leave the show running.
      await page.keyboard.press('Space');
      await page.evaluate(() => {
        dispatchEvent(new KeyboardEvent('keydown', {code: 'Escape', key: 'Escape'}));
        dispatchEvent(new KeyboardEvent('keyup', {code: 'Escape', key: 'Escape'}));
      });
      await page.waitForTimeout(300);
      check((await state(page)).state === 'running', 'a space bar press or a tap of Esc ended the show');
      await page.keyboard.down('Escape');
      await waitForState(page, 'text', 5000);
      await page.keyboard.up('Escape');
      // Started again, the show begins at frame 1, and frame 1 is seen.
      await watchFire(page);
      await page.mouse.click(700, 500);
      const restarted = await fireSeen(page, 500, fireHashes);
      const first = stutter(restarted);
      const shown = restarted.findIndex(sample => sample.frame !== null);
      const stalled = restarted.slice(1, shown + 1).some(
        (sample, i) => (sample.time - restarted[i].time) * 60 / 1000 > 1.25);
      check(first.first === 1 || stalled, `after a restart the first fire on screen is frame ${first.first}`);
      await page.close();
    }

    // The card's clock on displays of other rates, driven frame by frame
    // through a stand-in for the browser's animation frames: at 120 Hz a
    // new frame every other display frame, at 60 Hz with a jitter of 3 ms
    // one every frame, and after 10 s hidden a few frames of catch-up, drawn
    // once.
    {
      const page = await open('', {before: () => {
        let waiting = [], now = 1000;
        window.requestAnimationFrame = callback => waiting.push(callback);
        // Runs the callbacks of one display frame and tells the frame drawn
        // once the show has had its turn.
        window.displayFrame = ms => {
          now += ms;
          const due = waiting;
          waiting = [];
          due.forEach(callback => callback(now));
          return new Promise(done => setTimeout(() => done(Number(document.body.dataset.frame))));
        };
      }});
      await waitForState(page, 'running');
      const advances = async intervals => {
        const frames = [];
        for (const ms of intervals) frames.push(await page.evaluate(ms => displayFrame(ms), ms));
        return frames.slice(1).map((frame, i) => frame - frames[i]);
      };
      await advances(Array(4).fill(1000 / 60));
      const at120 = await advances(Array(41).fill(1000 / 120));
      check(at120.every((advance, i) => advance === at120[0] ^ (i % 2)) &&
            at120.reduce((sum, n) => sum + n, 0) === 20,
            `120 Hz: frames advance by ${at120.join(' ')}`);
      const jittered = await advances(Array.from({length: 40}, (_, i) => 1000 / 60 + (i % 2 ? 3 : -3)));
      check(jittered.every(advance => advance === 1), `60 Hz with jitter: frames advance by ${jittered.join(' ')}`);
      const [afterHidden, next] = await advances([1000 / 60, 10000, 1000 / 60]);
      check(afterHidden >= 1 && afterHidden <= 4 && next === 1,
            `after 10 s hidden: frames advance by ${afterHidden}, then ${next}`);
      await page.close();
    }

    // Whole steps of the display's own pixels at fractional pixel ratios:
    // every display pixel of the picture is exact. Each window fits the
    // step, with room for the caption: round sizes, and odd ones whose
    // display pixels make no length the browser keeps exactly (at 1.75 a
    // stage 673 page pixels tall is 1177.75 display pixels; 1177 of them
    // would be 672.571 page pixels, which a browser holds as 672.5625 and
    // then draws the canvas stretched, a row doubled here and there).
    for (const [ratio, step, viewport] of [
      [1.25, 2, {width: 1100, height: 820}],
      [1.25, 2, {width: 1103, height: 821}],
      [1.5, 2, {width: 900, height: 700}],
      [1.5, 2, {width: 901, height: 703}],
      [1.75, 2, {width: 800, height: 620}],
      [1.75, 2, {width: 801, height: 701}],
      [1.75, 2, {width: 777, height: 659}],
      [3, 3, {width: 700, height: 540}],
      [3, 3, {width: 701, height: 541}],
    ]) {
      const context = await newContext({viewport, deviceScaleFactor: ratio});
      const page = await open('?frames=600', {context});
      await waitForState(page, 'held', 60000);
      // What the display shows, the canvas's part of it (the caption is below).
      const shot = decodePng(await page.screenshot(), 'the screenshot');
      const [x, y, w, h] = (await state(page)).box.split(' ').map(Number);
      const canvasHeight = await page.evaluate(() => document.getElementById('screen').height);
      const difference = firstScaledDifference(
        {width: shot.width, height: canvasHeight, rgba: shot.rgba, box: {x, y, w, h}},
        expected.get(600), step);
      const where = `pixel ratio ${ratio}, ${viewport.width}x${viewport.height}`;
      check(difference === null, `${where}: ${difference}`);
      check(!(await layoutOf(page)).reduced.visible, `${where}: called reduced`);
      await context.close();
    }

    // Small windows show the whole picture, reduced, and say so; a phone's
    // touch screen has a long press for Esc and a tap to start again.
    for (const [what, options] of [
      ['600x400', {viewport: {width: 600, height: 400}}],
      ['a 390x844 phone', {viewport: {width: 390, height: 844}, deviceScaleFactor: 3,
                           hasTouch: true, isMobile: true}],
    ]) {
      const context = await newContext(options);
      const page = await open('?frames=600', {context});
      await waitForState(page, 'held', 60000);
      const layout = await layoutOf(page);
      const shot = await screenPixels(page);
      const {box} = shot;
      check(box.x >= 0 && box.y >= 0 && box.x + box.w <= shot.width && box.y + box.h <= shot.height &&
            (box.w === shot.width || box.h === shot.height) && Math.abs(box.w * 3 - box.h * 4) <= 4,
            `${what}: the picture's box ${layout.box} on a screen of ${shot.width}x${shot.height}`);
      check(layout.caption.bottom <= layout.window.height && layout.screen.bottom <= layout.caption.top,
            `${what}: the caption is not under the screen`);
      check(layout.reduced.visible, `${what}: no note that the picture is reduced`);
      // Reduced by nearest neighbours: every pixel shown is one of the picture's.
      const colours = new Set();
      for (let i = 0; i < expected.get(600).length; i += 4) colours.add(expected.get(600).readUInt32LE(i));
      let foreignColours = 0;
      for (let i = 0; i < shot.rgba.length; i += 4) if (!colours.has(shot.rgba.readUInt32LE(i))) foreignColours += 1;
      check(foreignColours === 0, `${what}: ${foreignColours} pixels of blended colours`);
      console.log(`${what}: picture in ${layout.box} (${await page.textContent('#reduced')})`);
      if (options.hasTouch) {
        const touch = await context.newCDPSession(page);
        const finger = type => touch.send('Input.dispatchTouchEvent', {
          type, touchPoints: type === 'touchEnd' ? [] : [{x: 195, y: 300}]});
        await finger('touchStart');                    // a tap lets the held show go on
        await finger('touchEnd');
        await waitForState(page, 'running');
        await finger('touchStart');                    // a short touch is no Esc
        await page.waitForTimeout(200);
        await finger('touchEnd');
        await page.waitForTimeout(300);
        check((await state(page)).state === 'running', `${what}: a short touch ended the show`);
        await finger('touchStart');
        await waitForState(page, 'text', 3000);
        await finger('touchEnd');
        await page.waitForTimeout(100);
        check((await state(page)).state === 'text', `${what}: lifting the long press started the show again`);
        await finger('touchStart');                    // a tap starts it again, to
        await finger('touchEnd');                      // the held frame
        await waitForState(page, 'held');
      }
      await context.close();
    }

    // A picture of the visitor's own, chosen with the caption's button or
    // dropped on the page, runs in the show after the window's checks, with
    // the window's words for one it refuses; the show goes on meanwhile.
    {
      const {pictures, files} = previewPictures(work);
      const page = await open('?frames=1');
      await waitForState(page, 'held');
      for (const name of ['fire-pixel.png', 'rgb.png', 'small.png', 'notes.png', 'cut-short.png']) {
        await page.setInputFiles('#picture-file', {name, mimeType: 'image/png', buffer: pictures[name]});
        await page.waitForSelector('#message.refusal', {timeout: 10000});
        const said = await page.textContent('#message');
        const window = windowRefusal(files[name]);
        if (name === 'cut-short.png') {
          check(said.startsWith(`${name}: damaged PNG (`) && window.startsWith(`${name}: damaged PNG (`),
                `${name}: the page says '${said}', the window '${window}'`);
        } else {
          check(said === window, `${name}: the page says '${said}', the window '${window}'`);
        }
        const now = await state(page);
        check(now.state === 'held' && now.frame === '1', `${name}: the show did not go on (${now.state})`);
        await page.keyboard.press('Shift');           // puts the message away, and nothing else
        check(!(await page.isVisible('#message')), `${name}: the refusal stays after a key`);
        check((await state(page)).state === 'held', `${name}: the key that put the refusal away went on`);
      }
      await page.evaluate(([name, base64]) => {
        const bytes = Uint8Array.from(atob(base64), c => c.charCodeAt(0));
        const dropped = new DataTransfer();
        dropped.items.add(new File([bytes], name, {type: 'image/png'}));
        document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: dropped, bubbles: true,
                                                           cancelable: true}));
      }, ['my-ad.png', pictures['my-ad.png'].toString('base64')]);
      await page.waitForSelector('body[data-preview="my-ad.png"]', {state: 'attached', timeout: 10000});
      await waitForState(page, 'held');
      await expectFrame(page, 1, headlessFrame(1, work, files['my-ad.png']), 'the dropped picture');
      check(/previewing my-ad\.png/.test(await page.textContent('#caption')),
            'the caption does not say which picture is previewed');
      // Started again after Esc, the show keeps the previewed picture.
      await page.keyboard.down('Escape');
      await waitForState(page, 'text');
      await page.keyboard.up('Escape');
      await page.mouse.click(700, 500);
      await waitForState(page, 'held');
      await expectFrame(page, 1, headlessFrame(1, work, files['my-ad.png']), 'the picture after Esc');
      await page.close();
    }

    // What the page says it is: its title and the screen's name come from
    // the ad, its icon from the picture; the caption says how to use it,
    // unless an embedding page turns it off; and it runs in another site's
    // page.
    {
      const page = await open('');
      await waitForState(page, 'running');
      const said = await page.evaluate(() => ({
        title: document.title,
        name: document.getElementById('screen').getAttribute('aria-label'),
        role: document.getElementById('screen').getAttribute('role'),
        caption: document.getElementById('caption').textContent,
        icon: document.querySelector('link[rel="icon"]').href,
      }));
      check(said.title.startsWith(boardName) && said.name.startsWith(boardName) && said.role === 'img',
            `the page is called '${said.title}' and its screen '${said.name}' (${said.role})`);
      check(said.caption.startsWith('Esc ends the show; click to start it again'),
            `the caption says '${said.caption}'`);
      // The icon is the picture's blue skull.
      const icon = said.icon === `${server.origin}/favicon.png` &&
                   decodePng(fs.readFileSync(path.join(site, 'favicon.png')), 'the icon');
      let blue = 0;
      for (let i = 0; icon && i < icon.rgba.length; i += 4) {
        if (icon.rgba[i + 2] > 2 * (icon.rgba[i] + icon.rgba[i + 1]) + 60) blue += 1;
      }
      check(icon && icon.width === 32 && blue > 32 * 32 / 4,
            `the icon is ${icon ? `${icon.width}x${icon.height}, ${blue} blue pixels` : said.icon.slice(0, 40)}`);
      await page.close();
      const bare = await open('?caption=0');
      await waitForState(bare, 'running');
      check(!(await layoutOf(bare)).caption.visible, '?caption=0 left the caption on');
      await bare.close();
      const host = await desk.newPage();
      await host.goto(`${server.origin}/embedding.html`);
      const frame = host.frameLocator('iframe');
      await frame.locator('body[data-state="running"]').waitFor({state: 'attached', timeout: 10000});
      check(!(await frame.locator('#caption').isVisible()), 'the embedded page shows its caption');
      const embeddedBox = await frame.locator('body').getAttribute('data-box');
      check(embeddedBox.endsWith(' 640 480'), `embedded as README says, the picture is in ${embeddedBox}`);
      await host.close();
    }

    // The other ad's site shows its picture exactly, in its own colours,
    // named and captioned with its board's words, with its own icon.
    {
      const page = await open('?frames=600', {folder: 'other/'});
      await waitForState(page, 'held', 60000);
      await expectFrame(page, 600, headlessFrame(600, work, other.picture), 'the other ad\'s site');
      const said = await page.evaluate(() => ({
        title: document.title,
        name: document.getElementById('screen').getAttribute('aria-label'),
        caption: document.getElementById('caption').textContent,
        description: document.querySelector('meta[name="description"]').content,
      }));
      check(said.title === `${otherBoard}: a bulletin board advertisement` &&
            said.name.startsWith(otherBoard),
            `the other ad's page is called '${said.title}' and its screen '${said.name}'`);
      check(said.caption.includes(otherPitch) && said.caption.includes(otherPhone) &&
            said.description.includes(otherPitch),
            `the other ad's caption says '${said.caption}', its description '${said.description}'`);
      check(fs.readFileSync(path.join(site, 'other', 'favicon.png')).equals(fs.readFileSync(other.icon)),
            'the other ad\'s icon is not the one bbsad-make-icon draws from its picture');
      await page.close();
    }

    // Every failure is a message of the page's own, centred and readable
    // on a phone's width; the loading line comes after 300 ms, and a word
    // about a slow server after 10 s.
    const phone = await newContext({viewport: {width: 390, height: 844}, deviceScaleFactor: 3});
    for (const [what, query, options, words] of [
      ['no WebAssembly', '', {before: () => { delete globalThis.WebAssembly; }}, ['WebAssembly']],
      ['a bad ?frames=', '?frames=12x', {}, ['?frames=12x', '100,000']],
      ['too many frames', '?frames=100001', {}, ['?frames=100001', '100,000']],
      ['no bbsad.wasm', '', {folder: 'no-wasm/', quiet: true}, ['bbsad.wasm', 'web server']],
      ['no picture.png', '', {folder: 'no-picture/', quiet: true}, ['picture.png', 'web server']],
      // The site's picture gets the window's checks, and its words.
      ['a refused picture.png', '', {folder: 'refused/'}, [windowRefusal(refusedPicture)]],
    ]) {
      const page = await open(query, {context: phone, ...options});
      await waitForState(page, 'failed');
      await page.waitForTimeout(500);  // nothing may overwrite the message later
      await expectCentredMessage(page, words, what);
      await page.close();
    }
    {
      const page = await phone.newPage();
      await page.goto(`file://${site}/index.html`);
      await waitForState(page, 'failed');
      await expectCentredMessage(page, ['opened as a file', 'web server'], 'a file:// address');
      await page.close();
    }
    {
      // When the line first shows, on the page's own clock from its start.
      const watchMessage = () => new MutationObserver(() => {
        const message = document.getElementById('message');
        if (message && !message.hidden) window.messageShownAt ??= performance.now();
      }).observe(document, {subtree: true, childList: true, attributes: true});
      const page = await open('', {context: phone, folder: 'stalled/', before: watchMessage});
      await page.waitForSelector('#message:not([hidden])', {timeout: 5000});
      const firstLine = await page.evaluate(() => window.messageShownAt);
      check(/Loading/.test(await page.textContent('#message')), 'no loading line');
      check(firstLine >= 300, `the loading line came after ${firstLine.toFixed(0)} ms, not 300`);
      await page.waitForFunction(() => /10 seconds/.test(document.getElementById('message').textContent),
                                 null, {timeout: 15000});
      const layout = await layoutOf(page);
      const middle = (layout.message.left + layout.message.right) / 2;
      check(Math.abs(middle - layout.window.width / 2) <= 1, 'the slow-loading message is off-centre');
      await page.close();
    }
    await phone.close();

    for (const message of messages) check(false, message);
    check(foreign.length === 0, `requests outside the folder: ${foreign.join(', ')}`);
    const missing = server.requests.filter(request => request.status !== 200 &&
                                           !/^\/(no-wasm|no-picture|stalled)\//.test(request.url));
    check(missing.length === 0, `requests for what the folder lacks: ${missing.map(r => r.url)}`);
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
