// The page around the game: loading bar, tap to start (browsers keep sound off until a gesture),
// saves on IndexedDB, the first quality level by device, full screen, the page shown after Quit, and
// hooks a test can drive (window.tiptoe).
(function () {
  'use strict';
  const $ = (id) => document.getElementById(id);
  const params = new URLSearchParams(location.search);
  const lines = [];
  const times = [];  // when each line came, in milliseconds since the page began loading
  let started = false;
  let syncing = false, syncAgain = false;

  // Saves live in /data on IndexedDB: read back before the game starts, written back after each
  // committed change (the game asks through tiptoe.flush) and when the page goes away.
  const afterFlush = [];
  function flush(then) {
    if (then) afterFlush.push(then);
    if (!window.Module || !Module.FS) { afterFlush.splice(0).forEach((f) => f()); return; }
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    Module.FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.error('tiptoe: saving to the browser storage failed: ' + err);
      if (syncAgain) { syncAgain = false; flush(); return; }
      afterFlush.splice(0).forEach((f) => f());
    });
  }

  // The browser may take the WebGL context away (a GPU reset, a busy or sleeping GPU). The game cannot
  // rebuild its GPU data in place: its frames stop (nothing runs against a dead context), the saves are
  // written at once, and when the browser gives the context back the page starts again with a new one.
  // A browser that never gives it back gets a reload after a few seconds all the same.
  const restoreWaitMs = 8000;
  function startAgain(why) {
    if (window.tiptoe.restarting) return;
    window.tiptoe.restarting = true;
    console.warn('tiptoe: ' + why + '; starting the page again');
    flush(() => location.reload());
  }
  $('canvas').addEventListener('webglcontextlost', (e) => {
    e.preventDefault();  // without this the browser never gives the context back
    if (window.tiptoe.contextLost) return;
    window.tiptoe.contextLost = true;
    if (started && Module.pauseMainLoop) Module.pauseMainLoop();
    console.warn('tiptoe: the graphics context was lost; the saves are written and the page waits for it');
    $('status').textContent = 'The graphics were lost. Starting again…';
    $('loading').classList.remove('hidden');
    flush();
    setTimeout(() => startAgain('the graphics did not come back'), restoreWaitMs);
  });
  $('canvas').addEventListener('webglcontextrestored', () => startAgain('the graphics are back'));

  // A phone's or tablet's graphics start one quality level lower than a computer's; the settings
  // screen changes it and the game keeps the choice in settings.json.
  const touchScreen = matchMedia('(pointer: coarse)').matches;
  function chooseFirstQuality() {
    const file = '/data/settings.json';
    if (!Module.FS.analyzePath(file).exists) Module.FS.writeFile(file, JSON.stringify({ qualityLevel: touchScreen ? 1 : 2 }));
  }

  function start(args) {
    if (started) return;
    started = true;
    window.tiptoe.startedAt = performance.now();
    $('start').classList.add('hidden');
    $('full').classList.remove('hidden');
    chooseFirstQuality();
    const sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
    const extra = (params.get('args') || '').split(' ').filter((a) => a.length > 0);
    Module.callMain(['--data-dir', '/data'].concat(extra, args || []));
  }

  window.tiptoe = {
    lines,                 // every line the game printed, for tests
    times,                 // and when (performance.now())
    start,                 // start without the tap (tests): tiptoe.start(['--scene', '2'])
    flush,                 // write the saves to IndexedDB now
    writeFile: (path, text) => Module.FS.writeFile(path, text),
    ready: false,          // true once the content is loaded and the saves are read
    contextLost: false,    // true once the browser took the WebGL context away (the page then starts again)
    ended: false,          // true once the game has quit
    // Where an interface object of the game is, in page points from the canvas's top left; null when
    // it is not shown: tiptoe.screenRect('Canvas/Controls/Jump') -> { x, y, w, h }.
    screenRect: (path) => {
      const text = Module.ccall('tiptoe_screen_rect', 'string', ['string'], [path]);
      return text ? JSON.parse(text) : null;
    },
    // A subject of the game's script language, read now: tiptoe.read('field Player Transform.position')
    // -> { value } or { error }.
    read: (subject) => JSON.parse(Module.ccall('tiptoe_read', 'string', ['string'], [subject])),
    // Script commands run now, one a line (a wait in one is not waited for) -> { ok } or { error }.
    run: (commands) => JSON.parse(Module.ccall('tiptoe_run', 'string', ['string'], [commands])),
  };

  // The game's own lines: errors and warnings at their console levels, the rest as information.
  function consoleLine(t) {
    if (/^error: /.test(t)) console.error(t);
    else if (/^warning: /.test(t)) console.warn(t);
    else console.info(t);
  }

  // After Quit the frames stop and the game has let everything go: the page offers to play again.
  function gameEnded() {
    window.tiptoe.ended = true;
    $('full').classList.add('hidden');
    if (document.pointerLockElement) document.exitPointerLock();
    if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(() => {});
    $('ended').classList.remove('hidden');
    flush();
  }

  window.Module = {
    canvas: $('canvas'),
    noInitialRun: true,
    print: (t) => { lines.push(t); times.push(performance.now()); console.info(t); },
    printErr: (t) => { lines.push(t); times.push(performance.now()); consoleLine(t); },
    onGameEnded: gameEnded,
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
      if (m) $('fill').style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + '%';
      if (text) $('status').textContent = text.replace(/\(.*\)/, '').trim() || 'Loading…';
    },
    preRun: [() => {
      Module.FS.mkdir('/data');
      Module.FS.mount(Module.FS.filesystems.IDBFS, {}, '/data');
      Module.addRunDependency('saves');
      Module.FS.syncfs(true, (err) => {
        if (err) console.error('tiptoe: reading the browser storage failed: ' + err);
        Module.removeRunDependency('saves');
      });
    }],
    onRuntimeInitialized: () => {
      $('loading').classList.add('hidden');
      window.tiptoe.ready = true;
      window.tiptoe.readyAt = performance.now();
      if (params.has('autostart')) start();
      else $('start').classList.remove('hidden');
    },
    onAbort: (what) => { lines.push('abort: ' + what); console.error('tiptoe: the game stopped: ' + what); },
  };

  $('go').addEventListener('click', () => start());
  $('again').addEventListener('click', () => flush(() => location.reload()));
  $('full').addEventListener('click', () => {
    const el = document.documentElement;
    if (!document.fullscreenElement && el.requestFullscreen) el.requestFullscreen().catch(() => {});
    else if (document.exitFullscreen) document.exitFullscreen().catch(() => {});
  });
  addEventListener('pagehide', () => flush());
  document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden') flush(); });
})();
