'use strict';
// The page around the show: the screen, drawn in the display's own pixels
// and scaled by whole steps; the animation frames that move the card's
// clock; key events queued for the card's data port, and a long press that
// holds Esc on a touch screen; the 80x25 text screen after Esc, and the
// click, tap or key that starts the show again; and a plain message when
// the show cannot run here. body's data-state tells what the page is doing:
// loading, running, held, text or failed.
(() => {
  const width = 640, height = 480;                   // mode 101h
  const textWidth = 720, textHeight = 400;           // 80x25 cells of 9x16
  const cursorColour = '#aaaaaa';                    // light grey, the cleared screen's attribute
  const cursorBlinkMs = 16 * 1000 / 70;              // 16 refreshes on, 16 off
  const retraceMs = 1000 / 60;                       // the card's refresh
  const catchUpMs = 4 * retraceMs;                   // the most one animation frame may run
  const longPressMs = 600;                           // a touch held this long is Esc held
  const loadingLineMs = 300, slowLoadingMs = 10000;
  const maxHoldFrame = 100000;
  const scrollingKeys = new Set(['Space', 'Tab', 'Backspace', 'ArrowUp', 'ArrowDown',
                                 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown', 'Home', 'End']);
  const escape = 'Escape';

  const body = document.body;
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const screen = canvas.getContext('2d', {alpha: false});
  const message = document.getElementById('message');
  const caption = document.getElementById('caption');
  const reducedNote = document.getElementById('reduced');
  const previewing = document.getElementById('previewing');
  const query = new URLSearchParams(location.search);

  // The card's picture at its own size; the screen shows it scaled.
  const frame = document.createElement('canvas');
  const frameContext = frame.getContext('2d', {alpha: false});

  let state = 'loading';
  let failed = false;

  function setState(next) {
    state = next;
    body.dataset.state = next;
  }

  function say(text) {
    message.textContent = text;
    message.hidden = false;
  }

  // The first failure is the one to tell; whatever follows from it (an
  // abort after a failed download, say) would only bury it.
  function fail(text) {
    if (failed) return;
    failed = true;
    say(text);
    canvas.hidden = true;
    caption.hidden = true;
    setState('failed');
  }

  // Where the picture goes on the screen, in the display's pixels: whole
  // steps wherever they make it at least as large as 640x480 page pixels,
  // so that every pixel of the mode is the same square of the display's;
  // otherwise, on a small window, the largest size that fits. The text
  // screen fills the same box, as on a monitor.
  let box = {x: 0, y: 0, w: width, h: height, whole: true};

  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const fit = Math.min(canvas.width / width, canvas.height / height);
    const whole = Math.floor(fit) >= ratio;
    const scale = whole ? Math.floor(fit) : fit;
    const w = Math.max(1, Math.floor(width * scale)), h = Math.max(1, Math.floor(height * scale));
    box = {x: Math.floor((canvas.width - w) / 2), y: Math.floor((canvas.height - h) / 2), w, h,
           whole};
    body.dataset.box = [box.x, box.y, box.w, box.h].join(' ');
    const shown = w / ratio / width;
    reducedNote.hidden = shown >= 1;
    reducedNote.textContent = ` (reduced to ${Math.round(shown * 100)}% to fit this window)`;
    paint();
  }

  // Draws rows firstRow .. endRow - 1 of the card's picture on the screen;
  // all of it, with the black around it, unless the rows are whole steps.
  function paint(firstRow = 0, endRow = frame.height) {
    screen.imageSmoothingEnabled = false;
    if (box.whole && frame.width === width && frame.height === height &&
        (firstRow > 0 || endRow < height)) {
      const step = box.w / width;
      if (endRow > firstRow) {
        screen.drawImage(frame, 0, firstRow, width, endRow - firstRow,
                         box.x, box.y + firstRow * step, box.w, (endRow - firstRow) * step);
      }
      return;
    }
    screen.fillStyle = '#000000';
    screen.fillRect(0, 0, canvas.width, canvas.height);
    screen.drawImage(frame, 0, 0, frame.width, frame.height, box.x, box.y, box.w, box.h);
  }

  function setFrameSize(w, h) {
    frame.width = w;
    frame.height = h;
  }

  // The most display pixels of a side 'room' page pixels long whose length
  // in page pixels the browser keeps exactly. Browsers hold lengths in
  // 1/64 of a page pixel: at a ratio of 1.75, 1177 display pixels would be
  // 672.571 page pixels, kept as 672.5625, and the canvas drawn 1176.98
  // display pixels tall, stretched, with a row doubled here and there; so
  // there a side is a multiple of 7 display pixels (4 page pixels). A
  // ratio with no such length nearby (a zoom of 67%) keeps the plain floor.
  const lengthUnits = 64;
  const mostExactSearch = 256;
  function exactSide(room, ratio) {
    const most = Math.max(1, Math.floor(room * ratio + 0.01));
    for (let pixels = most; pixels >= 1 && pixels > most - mostExactSearch; --pixels) {
      const units = pixels * lengthUnits / ratio;
      if (Math.abs(units - Math.round(units)) < 0.01) {
        return {pixels, css: Math.round(units) / lengthUnits};
      }
    }
    return {pixels: most, css: most / ratio};
  }

  // The canvas holds exactly the display's pixels under it, so nothing
  // between it and the display scales it again: a whole number of them,
  // from the stage's top left corner, which is the page's, in a length the
  // browser keeps exactly.
  function watchScreenSize() {
    const resize = entries => {
      const entry = entries[entries.length - 1];
      const ratio = window.devicePixelRatio || 1;
      const across = exactSide(entry.contentRect.width, ratio);
      const down = exactSide(entry.contentRect.height, ratio);
      // A new size clears the canvas; layout() paints it again.
      if (across.pixels !== canvas.width || down.pixels !== canvas.height) {
        canvas.width = across.pixels;
        canvas.height = down.pixels;
      }
      canvas.style.width = `${across.css}px`;
      canvas.style.height = `${down.css}px`;
      layout();
    };
    new ResizeObserver(resize).observe(stage);
    // A move to a screen of another pixel ratio changes no size in page
    // pixels; only the ratio's own media query tells.
    const watchRatio = () => matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`)
      .addEventListener('change', () => {
        resize([{contentRect: stage.getBoundingClientRect()}]);
        watchRatio();
      }, {once: true});
    watchRatio();
  }

  // index.html?frames=N holds the show at frame N (a test hook).
  function holdFrameAsked() {
    const asked = query.get('frames');
    if (asked === null) return -1;
    if (!/^\d{1,6}$/.test(asked) || Number(asked) > maxHoldFrame) return null;
    return Number(asked);
  }

  let wakeFromHold = null;      // set while held
  let restart = null;           // set while the text screen waits
  let cursorTimer = 0;
  let showStartedAt = 0;
  let lastAnimationFrame = null;
  const keys = [];

  function drawTextScreen() {
    setFrameSize(textWidth, textHeight);
    frameContext.fillStyle = '#000000';
    frameContext.fillRect(0, 0, textWidth, textHeight);
    let lit = false;
    const blink = () => {
      lit = !lit;
      // The cursor after a mode set: top-left cell, scan lines 13 and 14.
      frameContext.fillStyle = lit ? cursorColour : '#000000';
      frameContext.fillRect(0, 13, 9, 2);
      paint();
    };
    blink();
    cursorTimer = setInterval(blink, cursorBlinkMs);
  }

  function queueKey(code, down) {
    keys.push(...setOneBytes(code, down));
    // A held show goes on at a key press; the release of the key that
    // started it again must not end the hold at once.
    if (down && wakeFromHold !== null) wakeFromHold();
  }

  function keyEvent(event, down) {
    if (scrollingKeys.has(event.code)) event.preventDefault();
    if (down && dismissRefusal()) return;
    if (state === 'text') {
      if (down && !event.repeat && restart !== null) restart();
      return;
    }
    if (state !== 'running' && state !== 'held') return;
    queueKey(event.code, down);
  }

  addEventListener('keydown', event => keyEvent(event, true));
  addEventListener('keyup', event => keyEvent(event, false));

  // A click or a tap starts the show again from the text screen, or lets a
  // held show go on. A finger has no Esc: held still on the screen for a
  // moment, it holds Esc down until it lifts.
  let pressTimer = 0;
  let escapeHeldByTouch = false;
  canvas.addEventListener('pointerdown', event => {
    if (dismissRefusal()) return;
    if (state === 'text' && restart !== null) {
      restart();
    } else if (wakeFromHold !== null) {
      wakeFromHold();
    } else if (event.pointerType === 'touch' && state === 'running') {
      clearTimeout(pressTimer);
      pressTimer = setTimeout(() => {
        escapeHeldByTouch = true;
        queueKey(escape, true);
      }, longPressMs);
    }
  });
  const liftTouch = () => {
    clearTimeout(pressTimer);
    if (escapeHeldByTouch) {
      escapeHeldByTouch = false;
      if (state === 'running') queueKey(escape, false);
    }
  };
  canvas.addEventListener('pointerup', liftTouch);
  canvas.addEventListener('pointercancel', liftTouch);
  canvas.addEventListener('contextmenu', event => event.preventDefault());

  // The site's picture (picture.png beside the page, which bbsad-make-site
  // puts there) and a picture of the visitor's own, dropped on the page or
  // chosen with the caption's button, both run in the show after the checks
  // a picture file gets in the window (platform/files/picture_checks.cpp,
  // in the module). The browser's own image decoding gives colours, not the
  // indices the show needs, so fast-png (lib/) decodes them. The site's
  // picture and the decoder are asked for at once, while the module loads.
  let bbsad = null;             // the module, once it runs
  const sitePictureName = 'picture.png';
  const decoderModule = './lib/fast-png/index.js';
  const sitePictureBytes = fetch(sitePictureName)
    .then(response => response.ok ? response.arrayBuffer() : null)
    .then(buffer => buffer && new Uint8Array(buffer), () => null);
  const decoderLoaded = import(decoderModule).then(module => module.decode, () => null);

  function previewTypeOf(image) {
    // PNG's colour types: an RGB picture may carry a suggested palette too.
    return {1: image.palette ? 3 : 0, 2: 4, 3: 2, 4: 6}[image.channels] ?? -1;
  }

  // Decodes a PNG file's bytes and hands them to the module's checks, as
  // the site's picture or a previewed one; the module tells the page what
  // it found. False when the decoder did not load.
  async function handOver(bytes, name, site) {
    const decode = await decoderLoaded;
    if (decode === null) return false;
    let image = null, decoderError = '';
    try {
      image = decode(bytes, {checkCrc: true});
    } catch (error) {
      decoderError = String(error && error.message || error) || 'unreadable';
    }
    const encoder = new TextEncoder();
    const text = value => encoder.encode(`${value}\0`);
    const palette = new Uint8Array(3 * (image?.palette?.length ?? 0));
    image?.palette?.forEach((entry, i) => palette.set(entry.slice(0, 3), 3 * i));
    const indices = image && image.data instanceof Uint8Array ? image.data : new Uint8Array(0);
    const parts = [bytes.subarray(0, 8), text(name), text(decoderError), palette, indices];
    const places = parts.map(part => {
      const place = bbsad._malloc(Math.max(1, part.length));
      bbsad.HEAPU8.set(part, place);
      return place;
    });
    try {
      bbsad._bbsad_take_picture(site ? 1 : 0, places[0], parts[0].length, places[1], places[2],
                                image?.width ?? 0, image?.height ?? 0, image?.depth ?? 0,
                                image ? previewTypeOf(image) : -1, places[3], palette.length / 3,
                                places[4]);
    } finally {
      places.forEach(place => bbsad._free(place));
    }
    return true;
  }

  async function previewPicture(file) {
    if (bbsad === null || !['running', 'held', 'text'].includes(state)) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (!await handOver(bytes, file.name, false)) {
      showRefusal('The picture cannot be previewed here: the PNG decoder in lib/, beside the ' +
                  'page, did not load.');
    }
  }

  // A refused picture: the reason, over the show until the next click or key.
  function showRefusal(text) {
    message.textContent = text;
    message.hidden = false;
    message.classList.add('refusal');
    body.dataset.preview = 'refused';
  }

  function dismissRefusal() {
    if (!message.classList.contains('refusal')) return false;
    message.classList.remove('refusal');
    message.hidden = true;
    return true;
  }

  const chooser = document.getElementById('picture-file');
  document.getElementById('choose-picture').addEventListener('click', () => chooser.click());
  chooser.addEventListener('change', () => {
    if (chooser.files.length > 0) previewPicture(chooser.files[0]);
    chooser.value = '';
  });
  addEventListener('dragover', event => {
    event.preventDefault();
    body.classList.add('dropping');
  });
  addEventListener('dragleave', () => body.classList.remove('dropping'));
  addEventListener('drop', event => {
    event.preventDefault();
    body.classList.remove('dropping');
    const file = event.dataTransfer && event.dataTransfer.files[0];
    if (file) previewPicture(file);
  });

  const serverHint = 'The page must come from a web server (not a file:// address), with ' +
                     'bbsad.js, bbsad.wasm, picture.png and lib/ beside it.';

  // What the module calls (platform/web/page_host.cpp, picture_preview.cpp).
  const page = {
    holdFrame: holdFrameAsked(),

    // Resolves once the site's picture is in the module, or the page has
    // said why it is not.
    async sitePicture() {
      const bytes = await sitePictureBytes;
      if (bytes === null) {
        fail(`The show could not load: its picture, ${sitePictureName}, is missing. ${serverHint}`);
      } else if (!await handOver(bytes, sitePictureName, true)) {
        fail(`The show could not load: the PNG decoder in lib/ is missing. ${serverHint}`);
      }
    },

    sitePictureRefused(text) {
      fail(`The show cannot start with this site's picture: ${text}`);
    },

    beginShow() {
      clearInterval(cursorTimer);
      keys.length = 0;
      lastAnimationFrame = null;
      setFrameSize(width, height);
      paint();
      message.hidden = true;
      message.classList.remove('refusal');
      body.dataset.frame = '0';
      delete body.dataset.unpacedMs;
      showStartedAt = performance.now();
      setState('running');
    },

    // Paints rows firstRow .. endRow - 1 of the screen, the ones that changed.
    present(rgba, firstRow, endRow, frameNumber) {
      if (endRow > firstRow) {
        const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
        frameContext.putImageData(new ImageData(pixels, width, height), 0, 0,
                                  0, firstRow, width, endRow - firstRow);
        paint(firstRow, endRow);
      }
      body.dataset.frame = String(frameNumber);
    },

    // Resolves at the next animation frame with the time the card's clock
    // moves on by: the time since the last one, but never more than a few
    // retraces, keeping their place between the animation frames. The
    // first after a start or a hold comes a quarter of a retrace on, so
    // that at 60 Hz and at 120 Hz the retraces fall well between the
    // display's frames and its small jitter never moves one to the next.
    animationFrame() {
      return new Promise(resolve => requestAnimationFrame(now => {
        let elapsed = retraceMs / 4;
        if (lastAnimationFrame !== null) {
          elapsed = now - lastAnimationFrame;
          if (elapsed > catchUpMs) {
            elapsed -= Math.ceil((elapsed - catchUpMs) / retraceMs) * retraceMs;
          }
        }
        lastAnimationFrame = now;
        resolve(elapsed);
      }));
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
          lastAnimationFrame = null;
          setState('running');
          resolve();
        };
      });
    },

    textMode() {
      clearTimeout(pressTimer);
      setState('text');
      drawTextScreen();
    },

    pictureRefused(text) {
      showRefusal(text);
    },

    // The show starts again with the new picture: from the text screen or
    // a hold at once, else at the running show's next frame.
    pictureTaken(name, warnings) {
      dismissRefusal();
      previewing.textContent = ` \u00b7 previewing ${name}` +
                               (warnings ? ' (some of its pixels never show)' : '');
      previewing.title = warnings;
      previewing.hidden = false;
      body.dataset.preview = name;
      if (restart !== null) restart();
      if (wakeFromHold !== null) wakeFromHold();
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

  if (query.get('caption') === '0') caption.hidden = true;
  setFrameSize(width, height);
  watchScreenSize();
  if (typeof WebAssembly !== 'object') {
    fail('This browser cannot run the show: it needs WebAssembly, which is missing or ' +
         'turned off here.');
  } else if (page.holdFrame === null) {
    fail(`The address asks for ?frames=${query.get('frames')}, but it takes a whole number ` +
         `of frames from 0 to ${maxHoldFrame.toLocaleString('en')}.`);
  } else if (typeof createBbsad !== 'function') {
    fail(`The show could not load: bbsad.js is missing. ${serverHint}`);
  } else {
    setTimeout(() => {
      if (state === 'loading') say('Loading the show\u2026');
    }, loadingLineMs);
    setTimeout(() => {
      if (state === 'loading') {
        say('The show is still loading after 10 seconds: the connection or the server is ' +
            'slow, or not answering. It starts as soon as it arrives; reloading the page ' +
            'may help.');
      }
    }, slowLoadingMs);
    // Whatever goes wrong inside the module, the visitor reads our words,
    // never its own.
    const broken = location.protocol === 'file:'
      ? 'The show could not load: this page was opened as a file, and browsers load its ' +
        'WebAssembly only from a web server. Serve the folder (README tells how) and open ' +
        'it from there.'
      : `The show could not load: bbsad.wasm is missing or damaged. ${serverHint}`;
    createBbsad({
      page,
      onRuntimeInitialized() {
        bbsad = this;
      },
      print: () => {},
      printErr: () => {},
      onAbort: () => fail(state === 'loading' ? broken
                          : 'The show stopped on an error. Reloading the page starts it again.'),
    }).catch(() => fail(broken));
  }
})();
