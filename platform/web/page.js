'use strict';
// The page around the show: the canvas, scaled by whole steps to fit the
// window; key events queued for the card's data port; the 80x25 text
// screen after Esc, and the click or key that starts the show again; and a
// plain message when the show cannot run here. body's data-state tells
// what the page is doing: loading, running, held, text or failed.
(() => {
  const width = 640, height = 480;                   // mode 101h
  const textWidth = 720, textHeight = 400;           // 80x25 cells of 9x16
  const cursorColour = '#aaaaaa';                    // light grey, the cleared screen's attribute
  const cursorBlinkMs = 16 * 1000 / 70;              // 16 refreshes on, 16 off
  const scrollingKeys = new Set(['Space', 'Tab', 'Backspace', 'ArrowUp', 'ArrowDown',
                                 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown', 'Home', 'End']);

  const body = document.body;
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const message = document.getElementById('message');

  function fail(text) {
    message.textContent = text;
    message.hidden = false;
    canvas.hidden = true;
    body.dataset.state = 'failed';
  }

  // The largest whole multiple of 640x480 in device pixels, so that every
  // pixel of the mode becomes the same square of the display's pixels. Like
  // a monitor, the text screen fills the same box.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const scale = Math.max(1, Math.floor(Math.min(innerWidth * ratio / width,
                                                  innerHeight * ratio / height)));
    canvas.style.width = width * scale / ratio + 'px';
    canvas.style.height = height * scale / ratio + 'px';
  }

  function setScreenSize(w, h) {
    canvas.width = w;
    canvas.height = h;
  }

  // index.html?frames=N holds the show at frame N (a test hook).
  function holdFrameAsked() {
    const asked = new URLSearchParams(location.search).get('frames');
    if (asked === null) return -1;
    if (!/^\d{1,7}$/.test(asked)) return null;
    return Number(asked);
  }

  let state = 'loading';
  let wakeFromHold = null;      // set while held
  let restart = null;           // set while the text screen waits
  let cursorTimer = 0;
  let showStartedAt = 0;
  const keys = [];

  function setState(next) {
    state = next;
    body.dataset.state = next;
  }

  function drawTextScreen() {
    setScreenSize(textWidth, textHeight);
    context.fillStyle = '#000000';
    context.fillRect(0, 0, textWidth, textHeight);
    let lit = false;
    const blink = () => {
      lit = !lit;
      // The cursor after a mode set: top-left cell, scan lines 13 and 14.
      context.fillStyle = lit ? cursorColour : '#000000';
      context.fillRect(0, 13, 9, 2);
    };
    blink();
    cursorTimer = setInterval(blink, cursorBlinkMs);
  }

  function keyEvent(event, down) {
    if (scrollingKeys.has(event.code)) event.preventDefault();
    if (state === 'text') {
      if (down && !event.repeat && restart !== null) restart();
      return;
    }
    if (state !== 'running' && state !== 'held') return;
    keys.push(...setOneBytes(event.code, down));
    // A held show goes on at a key press; the release of the key that
    // started it again must not end the hold at once.
    if (down && wakeFromHold !== null) wakeFromHold();
  }

  addEventListener('keydown', event => keyEvent(event, true));
  addEventListener('keyup', event => keyEvent(event, false));
  addEventListener('pointerdown', () => {
    if (state === 'text' && restart !== null) restart();
    else if (wakeFromHold !== null) wakeFromHold();
  });
  addEventListener('resize', fit);

  // What the module calls (platform/web/page_host.cpp).
  const page = {
    holdFrame: holdFrameAsked(),

    beginShow() {
      clearInterval(cursorTimer);
      keys.length = 0;
      setScreenSize(width, height);
      body.dataset.frame = '0';
      delete body.dataset.unpacedMs;
      showStartedAt = performance.now();
      setState('running');
    },

    // Paints rows firstRow .. endRow - 1 of the screen, the ones that changed.
    present(rgba, firstRow, endRow, frame) {
      if (endRow > firstRow) {
        const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
        context.putImageData(new ImageData(pixels, width, height), 0, 0,
                             0, firstRow, width, endRow - firstRow);
      }
      body.dataset.frame = String(frame);
    },

    takeScanCode() {
      return keys.length > 0 ? keys.shift() : -1;
    },

    hold() {
      body.dataset.unpacedMs = (performance.now() - showStartedAt).toFixed(1);
      setState('held');
      return new Promise(resolve => {
        wakeFromHold = () => {
          wakeFromHold = null;
          setState('running');
          resolve();
        };
      });
    },

    textMode() {
      setState('text');
      drawTextScreen();
    },

    restartRequested() {
      return new Promise(resolve => {
        restart = () => {
          restart = null;
          resolve();
        };
      });
    },
  };

  setScreenSize(width, height);
  fit();
  if (typeof WebAssembly !== 'object') {
    fail('This browser cannot run the show: it needs WebAssembly, which is missing or ' +
         'turned off here.');
  } else if (page.holdFrame === null) {
    fail('The address asks for ?frames= with something other than a whole number of ' +
         'frames (0 to 9999999).');
  } else {
    createBbsad({
      page,
      onAbort: what => fail(`The show stopped: ${what}.`),
    }).catch(error => {
      fail(`The show could not start: ${error}. The page must come from a web server, ` +
           'with bbsad.js and bbsad.wasm beside it.');
    });
  }
})();
