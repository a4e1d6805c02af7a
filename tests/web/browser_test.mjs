// Plays the web build in headless Chromium as a person would:
// - a desktop visit: the page loads, the splash leads to the menu and the game-play scene, the
//   cross-promotion pictures come from a loopback server and are decoded in the page, the console
//   carries the game's lines at their levels and no errors;
// - a reload: the saves are found again; the mouse: no look without pointer lock, a click locks it and
//   the mouse turns the view, one Escape (the browser's) pauses at once, Resume locks it again, a tab
//   switch (which ends the lock) pauses too, Quit shows a page to play again;
// - a phone-shaped visit (touch, device pixel ratio 3, the shipped settings): the canvas at the phone's
//   first quality level, nothing refused or missing, each touch control by what it does (a drag
//   turns, the stick walks, Jump lifts, Crouch lowers, Zoom narrows the view while held, the item
//   button picks up, the use button acts), the page's Full screen button clear of the game's controls
//   at every screen shape, screenshots;
// - input of the wrong JSON type (saved settings, a downloaded catalogue, script values): a message
//   names each, and the game plays on;
// - the WebGL context lost in play and given back (WEBGL_lose_context): the page says so with the game's
//   frames stopped and no Full screen button over its message, then starts again with the saves kept and
//   draws; one never given back, the same;
// - the level's frame rate at each quality level on the phone-shaped screen and at 1280x720, with the
//   canvas size and the load times (--compare OLD_SITE measures an older build in the same run, turn
//   about).
//
// When the browser takes the WebGL context away by itself (seen on a machine under heavy load) the page
// starts again; the test then says so and plays everything once more in a new browser.
//
//   node --experimental-websocket tests/web/browser_test.mjs SITE_DIR OUT_DIR [--compare OLD_SITE_DIR]
//   TIPTOE_WEB_ONLY=wrong-input,context ... plays only those parts (desktop, phone, wrong-input, context,
//   frame-rate).
//
// Prints "N passed, N failed" and exits non-zero on any failure.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

const args = process.argv.slice(2);
const compareAt = args.indexOf('--compare');
const oldSiteDir = compareAt >= 0 ? args.splice(compareAt, 2)[1] : null;
const [siteDir, outDir] = args;
if (!siteDir || !outDir || (compareAt >= 0 && !oldSiteDir)) {
  console.error('usage: browser_test.mjs SITE_DIR OUT_DIR [--compare OLD_SITE_DIR]');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });
const here = path.dirname(new URL(import.meta.url).pathname);
const root = path.resolve(here, '../..');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const children = [];
const cleanUp = () => children.forEach((c) => { try { c.kill('SIGKILL'); } catch { /* gone */ } });
process.on('exit', cleanUp);

function findChromium() {
  if (process.env.TIPTOE_CHROMIUM) return process.env.TIPTOE_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  throw new Error('no chromium on PATH (set TIPTOE_CHROMIUM)');
}

// A child process and the first line of its output that matches `pattern`.
function startAndWaitFor(cmd, cmdArgs, pattern, what) {
  const child = spawn(cmd, cmdArgs, { stdio: ['ignore', 'pipe', 'pipe'] });
  children.push(child);
  return new Promise((resolve, reject) => {
    let seen = '';
    const timer = setTimeout(() => reject(new Error(`${what} did not start: ${seen.slice(-500)}`)), 30000);
    const onData = (d) => {
      seen += d.toString();
      const m = pattern.exec(seen);
      if (m) { clearTimeout(timer); resolve({ child, match: m }); }
    };
    child.stdout.on('data', onData);
    child.stderr.on('data', onData);
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`${what} exited (${code}): ${seen.slice(-500)}`)); });
  });
}

// The smallest DevTools-protocol client: one page session over the browser's WebSocket.
class Page {
  constructor(ws, sessionId) { this.ws = ws; this.sessionId = sessionId; }
  static async open(wsUrl, url) {
    const ws = new WebSocket(wsUrl);
    await new Promise((res, rej) => { ws.onopen = res; ws.onerror = () => rej(new Error('devtools socket failed')); });
    const client = { ws, nextId: 1, pending: new Map(), listeners: [] };
    ws.onmessage = (ev) => {
      const msg = JSON.parse(ev.data);
      if (msg.id && client.pending.has(msg.id)) {
        const { resolve, reject } = client.pending.get(msg.id);
        client.pending.delete(msg.id);
        if (msg.error) reject(new Error(JSON.stringify(msg.error))); else resolve(msg.result);
      } else if (msg.method) {
        client.listeners.forEach((l) => l(msg));
      }
    };
    const send = (method, params = {}, sessionId) => new Promise((resolve, reject) => {
      const id = client.nextId++;
      client.pending.set(id, { resolve, reject });
      ws.send(JSON.stringify({ id, method, params, sessionId }));
    });
    const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(ws, sessionId);
    page.browserSend = send;
    page.targetId = targetId;
    page.send = (m, p) => send(m, p, sessionId);
    page.console = [];   // since the last navigation
    page.history = [];   // the whole run
    page.requests = [];  // failed or refused requests since the last navigation
    page.record = (entry) => { page.console.push(entry); page.history.push(entry); };
    client.listeners.push((msg) => {
      if (msg.sessionId !== sessionId) return;
      const p = msg.params;
      if (msg.method === 'Runtime.consoleAPICalled') {
        page.record({ type: p.type, text: p.args.map((a) => a.value ?? a.description ?? '').join(' ') });
      } else if (msg.method === 'Log.entryAdded') {
        page.record({ type: 'browser-' + p.entry.level, text: p.entry.text });
      } else if (msg.method === 'Runtime.exceptionThrown') {
        page.record({ type: 'exception', text: p.exceptionDetails.exception?.description || p.exceptionDetails.text });
      } else if (msg.method === 'Network.responseReceived' && p.response.status >= 400) {
        page.requests.push(`${p.response.url}: HTTP ${p.response.status}`);
      } else if (msg.method === 'Network.loadingFailed' && !p.canceled) {
        page.requests.push(`${p.requestId}: ${p.errorText}` + (page.urls.get(p.requestId) ? ` (${page.urls.get(p.requestId)})` : ''));
      } else if (msg.method === 'Network.requestWillBeSent') {
        page.urls.set(p.requestId, p.request.url);
      }
    });
    page.urls = new Map();
    await page.send('Runtime.enable');
    await page.send('Page.enable');
    await page.send('Log.enable');
    await page.send('Network.enable');
    await page.navigate(url);
    return page;
  }
  async navigate(url) {
    this.console.length = 0;
    this.requests.length = 0;
    await this.send('Page.navigate', { url });
  }
  async eval(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(r.exceptionDetails.exception?.description || r.exceptionDetails.text);
    return r.result.value;
  }
  async waitFor(expression, what, seconds = 60) {
    const end = Date.now() + seconds * 1000;
    while (Date.now() < end) {
      try { if (await this.eval(expression)) return; } catch { /* page not ready yet */ }
      await sleep(100);
    }
    throw new Error(`timed out after ${seconds} s waiting for ${what}`);
  }
  async screenshot(file) {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(file, Buffer.from(data, 'base64'));
  }
  // Resolves after `n` of the page's frames (each is one frame of the game).
  frames(n) {
    return this.eval(`new Promise((done) => { let left = ${n}; const f = () => (--left <= 0 ? done(true) : requestAnimationFrame(f)); requestAnimationFrame(f); })`);
  }
  // The screen as a phone's (touch, the given size in points and pixel ratio) or a computer's.
  async emulate({ width, height, ratio = 1, touch = false }) {
    await this.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: ratio, mobile: touch });
    await this.send('Emulation.setTouchEmulationEnabled', { enabled: touch, maxTouchPoints: touch ? 5 : 1 });
  }
}

let results = [];
async function check(name, fn) {
  try {
    await fn();
    results.push([name, true]);
    console.log(`[ PASS ] ${name}`);
  } catch (e) {
    results.push([name, false]);
    console.log(`[ FAIL ] ${name}: ${e.message}`);
  }
}
const consoleErrors = (page) => page.console.filter((c) => c.type === 'exception' || c.type === 'error' || /(^|\s)error:|abort/i.test(c.text));
const gameLines = (page) => page.eval('JSON.stringify(window.tiptoe.lines)').then(JSON.parse);
const hasLine = (text) => `window.tiptoe.lines.some((l) => l.includes(${JSON.stringify(text)}))`;
const scriptFailed = (page) => gameLines(page).then((lines) => lines.filter((l) => /\.tts:\d+/.test(l) || l.includes('expected')));

// ---------------------------------------------------------------- reading the game

// The page's hooks into the game (window.tiptoe.read, run, screenRect) came with the page of the
// browser fixes; an older build has none, so its scripts print what the test reads every frame ("watch")
// and its controls are found where the scene lays them out.
const hasHooks = (page) => page.eval('typeof window.tiptoe.read === "function"');

// Script lines that print each subject every frame for `frames` frames (for builds without hooks).
function watch(subjects, frames) {
  const lines = [];
  for (let i = 0; i < frames; ++i) {
    for (const s of subjects) lines.push(`print ${s}`);
    lines.push('frames 1');
  }
  return lines;
}

// A subject's value now (the hook), or the last value the script printed.
async function read(page, subject) {
  if (page.hooks) {
    const r = await page.eval(`window.tiptoe.read(${JSON.stringify(subject)})`);
    if (r.error) throw new Error(`reading "${subject}": ${r.error}`);
    return r.value;
  }
  const lines = await gameLines(page);
  const line = lines.filter((l) => l.startsWith(subject + ' = ')).pop();
  if (line === undefined) throw new Error(`the game printed no "${subject}"`);
  const text = line.slice(subject.length + 3);
  try { return JSON.parse(text); } catch { return text; }
}

// Reads until `test(value)` holds; returns the value, or throws with the last one after `seconds`.
async function readUntil(page, subject, test, what, seconds = 8) {
  const end = Date.now() + seconds * 1000;
  let value;
  for (;;) {
    try { value = await read(page, subject); if (test(value)) return value; } catch (e) { value = e.message; }
    if (Date.now() > end) throw new Error(`${what}: after ${seconds} s ${subject} is ${JSON.stringify(value)}`);
    await sleep(100);
  }
}

async function run(page, commands) {
  if (!page.hooks) throw new Error('this build has no page hooks (window.tiptoe.run)');
  const r = await page.eval(`window.tiptoe.run(${JSON.stringify(commands.join('\n'))})`);
  if (r.error) throw new Error(`running ${JSON.stringify(commands)}: ${r.error}`);
}

// Where the scene lays out the controls the touch checks press (builds without window.tiptoe.screenRect):
// anchor (fraction of the screen, from the bottom left), anchored position and size in reference units.
const sceneLayout = {
  'Canvas/Controls/Joystick': { anchor: [0, 0], at: [150, 150], size: [200, 200] },
  'Canvas/Controls/Jump': { anchor: [1, 0], at: [-130, 130], size: [110, 110] },
  'Canvas/Controls/BodyButtons/Crouch': { anchor: [1, 0], at: [-120, 255], size: [90, 90] },
  'Canvas/Controls/BodyButtons/Zoom': { anchor: [1, 0], at: [-225, 325], size: [90, 90] },
  'Canvas/PickDrop': { anchor: [1, 0], at: [-280, 120], size: [160, 80] },
  'Canvas/Action': { anchor: [1, 0], at: [-280, 230], size: [160, 80] },
};

// The canvas's place on the page.
const canvasBox = (page) => page.eval('(() => { const c = document.getElementById("canvas"); const r = c.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height, pw: c.width, ph: c.height }; })()');

// An interface object's rectangle in page points (null when it is not shown).
async function screenRect(page, objectPath) {
  const box = await canvasBox(page);
  let r;
  if (page.hooks) {
    r = await page.eval(`window.tiptoe.screenRect(${JSON.stringify(objectPath)})`);
    if (!r) return null;
  } else {
    const l = sceneLayout[objectPath];
    if (!l) throw new Error(`no layout known for ${objectPath} in a build without page hooks`);
    // The canvas scales its reference 1280x720 by the geometric mean of the two ratios.
    const s = Math.sqrt((box.w / 1280) * (box.h / 720));
    const cx = l.anchor[0] * box.w + l.at[0] * s, cy = box.h - (l.anchor[1] * box.h + l.at[1] * s);
    r = { x: cx - l.size[0] * s / 2, y: cy - l.size[1] * s / 2, w: l.size[0] * s, h: l.size[1] * s };
  }
  return { x: box.x + r.x, y: box.y + r.y, w: r.w, h: r.h };
}
const middle = (r) => ({ x: Math.round(r.x + r.w / 2), y: Math.round(r.y + r.h / 2) });

// ---------------------------------------------------------------- input as a person gives it

const mouse = (page, type, x, y, button = 'left') =>
  page.send('Input.dispatchMouseEvent', { type, x, y, button, clickCount: type === 'mouseMoved' ? 0 : 1 });
// A person's click: the pointer comes to the place first (the game knows where the mouse is from its
// moves) and the button stays down for a few frames.
async function click(page, at) {
  await mouse(page, 'mouseMoved', at.x - 3, at.y, 'none');
  await sleep(60);
  await mouse(page, 'mouseMoved', at.x, at.y, 'none');
  await sleep(100);
  await mouse(page, 'mousePressed', at.x, at.y);
  await sleep(250);
  await mouse(page, 'mouseReleased', at.x, at.y);
}
// Moves the mouse steadily to the right of `from`, 8 points at a time.
async function moveMouse(page, times, from) {
  for (let i = 1; i <= times; ++i) {
    await mouse(page, 'mouseMoved', from.x + i * 8, from.y, 'none');
    await sleep(40);
  }
}
// How far the view turned between two readings of the husband's Euler angles, in degrees.
const turned = (a, b) => Math.abs(((b[1] - a[1] + 540) % 360) - 180);
async function key(page, name, code, keyCode) {
  for (const type of ['rawKeyDown', 'keyUp']) {
    await page.send('Input.dispatchKeyEvent', { type, key: name, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode });
    await sleep(60);
  }
}
const finger = (id, at) => [{ x: at.x, y: at.y, id, radiusX: 6, radiusY: 6, force: 1 }];
async function touchDown(page, at, id = 1) { await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: finger(id, at) }); }
async function touchMove(page, at, id = 1) { await page.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: finger(id, at) }); }
async function touchUp(page) { await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }); }
async function tap(page, at, ms = 200) { await touchDown(page, at); await sleep(ms); await touchUp(page); }
// A finger's drag from `at` by (dx, dy) in `steps`, then held for `holdMs`.
async function drag(page, at, dx, dy, steps, holdMs = 0) {
  await touchDown(page, at);
  for (let i = 1; i <= steps; ++i) {
    await sleep(60);
    await touchMove(page, { x: at.x + dx * i / steps, y: at.y + dy * i / steps });
  }
  await sleep(holdMs);
  await touchUp(page);
}

// Pointer lock as the page sees it, counted from when this is first called on a page.
const lockState = (page) => page.eval(`(() => {
  if (!window.tiptoeLock) {
    window.tiptoeLock = { granted: 0, refused: 0 };
    document.addEventListener('pointerlockchange', () => { if (document.pointerLockElement) window.tiptoeLock.granted += 1; });
    document.addEventListener('pointerlockerror', () => { window.tiptoeLock.refused += 1; });
  }
  return { locked: document.pointerLockElement === document.getElementById('canvas'), ...window.tiptoeLock };
})()`);

// ---------------------------------------------------------------- the other end of the network

// The cross-promotion service's catalogue and pictures, as a promotion server would give them: another
// origin, so it answers with the headers a cross-origin isolated page needs.
function startPictureServer() {
  const files = {
    '/large.png': ['image/png', fs.readFileSync(path.join(root, 'content/textures/promo_rooftop_cat.png'))],
    '/small.jpg': ['image/jpeg', fs.readFileSync(path.join(here, 'promo_small.jpg'))],
  };
  const hits = {};
  const server = http.createServer((req, res) => {
    hits[req.url] = (hits[req.url] || 0) + 1;
    const base = `http://127.0.0.1:${server.address().port}`;
    const headers = { 'Access-Control-Allow-Origin': '*', 'Cross-Origin-Resource-Policy': 'cross-origin' };
    if (req.url === '/cp.json') {
      // This game's slot (9) points at the one game listed.
      const catalogue = { cp: [{ gameName: 'Rooftop Cat', smallCpLink: `${base}/small.jpg`, largeCpLink: `${base}/large.png`,
        bundleID: 'com.example.rooftopcat' }], CPIndex: [0, 0, 0, 0, 0, 0, 0, 0, 0, 0] };
      res.writeHead(200, { ...headers, 'Content-Type': 'application/json' });
      res.end(JSON.stringify(catalogue));
    } else if (req.url === '/cp-wrong.json') {
      // The same catalogue with a name that is a number.
      const catalogue = { cp: [{ gameName: 5, smallCpLink: `${base}/small.jpg`, largeCpLink: `${base}/large.png`,
        bundleID: 'com.example.rooftopcat' }], CPIndex: [0, 0, 0, 0, 0, 0, 0, 0, 0, 0] };
      res.writeHead(200, { ...headers, 'Content-Type': 'application/json' });
      res.end(JSON.stringify(catalogue));
    } else if (files[req.url]) {
      res.writeHead(200, { ...headers, 'Content-Type': files[req.url][0] });
      res.end(files[req.url][1]);
    } else {
      res.writeHead(404, headers);
      res.end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({ server, hits })));
}

async function startBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tiptoe-chromium-'));
  const flags = ['--headless=new', '--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu-sandbox',
    '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-quic', '--mute-audio', '--disable-gpu-watchdog', '--autoplay-policy=no-user-gesture-required', '--window-size=1280,720',
    `--user-data-dir=${profile}`, '--remote-debugging-port=0'];
  // Software GL is slow on a busy machine: without the watchdog's limit the page keeps its WebGL context.
  // Chromium refuses to start as root with its sandbox on; our users are not root.
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  return startAndWaitFor(findChromium(), flags, /DevTools listening on (ws:\/\/\S+)/, 'chromium');
}

// Loads the page and starts the game with a script (and more flags); `prepare` runs on the page's file
// system first (`base` null: on the page as it is). `scriptLines` is a list, or a function of whether the build has page hooks. Leaves
// page.hooks set for read().
async function startGame(page, base, scriptLines, { extra = [], prepare = '' } = {}) {
  if (base) await page.navigate(base);  // null: the page is loaded already
  await page.waitFor('window.tiptoe && window.tiptoe.ready', 'the page to load', 90);
  page.hooks = await hasHooks(page);
  if (typeof scriptLines === 'function') scriptLines = scriptLines(page.hooks);
  await page.eval(`(() => { const FS = Module.FS; ${prepare}
    window.tiptoe.writeFile('/tmp/visit.tts', ${JSON.stringify(scriptLines.join('\n'))});
    window.tiptoe.start(['--script', '/tmp/visit.tts'].concat(${JSON.stringify(extra)})); return true; })()`);
}
const forget = (file) => `if (FS.analyzePath('${file}').exists) FS.unlink('${file}');`;

// The screen shapes the game's layout test knows (landscape phones and a tablet), in page points.
const screenShapes = [[1280, 720], [1920, 1080], [2340, 1080], [1600, 720], [1024, 768]];
const phone = { width: 844, height: 390, ratio: 3, touch: true };
const desktop = { width: 1280, height: 720, ratio: 1, touch: false };
// The canvas's most pixels per page point at each quality level (engine/render/QualitySettings.cpp).
const maxPixelRatio = [1, 1, 1.5, 2];
const overlap = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;

// The level's start, as every level visit begins: the objective card closed.
const intoLevel = ['wait-until active Canvas/Objective true within 60', 'wait 4', 'call Canvas/Objective/Card/Ok Button.Press', 'wait 1'];

// ---------------------------------------------------------------- the visits

async function desktopVisits(page, base, pictures, picturesBase) {
  let timings = { ready: 0, splash: 0 };
  await check('the page loads its content and is ready to start', async () => {
    await page.waitFor('window.tiptoe && window.tiptoe.ready', 'the page to load', 90);
    await page.waitFor('document.getElementById("start") && !document.getElementById("start").classList.contains("hidden")', 'the tap-to-start screen', 5);
  });

  // The first visit: splash, privacy accepted, menu, then the game-play scene and the promotion panel.
  const firstVisit = [
    '#! --scene 0',
    'wait 3.05',
    'expect active Canvas/PrivacyPolicy true',
    'tap Canvas/PrivacyPolicy/Panel/Accept',
    'wait-until scene 1 within 30',
    'echo web: the menu is up',
    'load-scene 2',
    'wait-until scene 2 within 30',
    ...intoLevel,
    'echo web: the game-play scene is up',
    'wait-real 3',
    'expect analytics "CP : LargeCPDownloadFSuccess"',
    'expect analytics "CP : SmallCPDownloadFSuccess"',
    'activate Canvas/BigPromo true',
    'wait-real 1',
    'echo web: the promotion is up',
    'wait-real 3',
  ];
  await check('the splash leads to the menu and the game-play scene', async () => {
    // The promotion catalogue comes from the loopback server (a data-folder setting, as a tester sets it).
    const config = JSON.stringify({ crossPromotion: { catalogueLink: `${picturesBase}/cp.json` } });
    page.hooks = await hasHooks(page);
    await page.eval(`window.tiptoe.writeFile('/data/game_config.json', ${JSON.stringify(config)}); window.tiptoe.writeFile('/tmp/first.tts', ${JSON.stringify(firstVisit.join('\n'))}); window.tiptoe.start(['--script', '/tmp/first.tts']); true`);
    await page.waitFor(hasLine("scene 'splash' (0) loaded"), 'the splash', 30);
    timings = await page.eval(`(() => { const t = window.tiptoe; const i = t.lines.findIndex((l) => l.includes("scene 'splash' (0) loaded")); return { ready: t.readyAt, splash: t.times[i] }; })()`);
    await page.waitFor(hasLine('web: the menu is up'), 'the menu', 60);
    await page.waitFor(hasLine('web: the game-play scene is up'), 'the game-play scene', 90);
  });
  await check('a screenshot of the game-play scene shows a drawn picture', async () => {
    const file = path.join(outDir, 'web-gameplay.png');
    await page.screenshot(file);
    const size = fs.statSync(file).size;
    // A blank canvas compresses to a few kilobytes; a drawn room with its interface does not.
    if (size < 20000) throw new Error(`the screenshot is ${size} bytes: nothing drawn?`);
  });
  await check('the cross-promotion pictures are downloaded and decoded in the browser', async () => {
    await page.waitFor(`${hasLine('web: the promotion is up')} || ${hasLine('expected')}`, 'the promotion panel', 60);
    const failed = (await gameLines(page)).filter((l) => l.includes('expected') || l.includes('CP: the'));
    if (failed.length) throw new Error(failed.join(' | '));
    if (!pictures.hits['/large.png'] || !pictures.hits['/small.jpg']) throw new Error('the pictures were not asked for: ' + JSON.stringify(pictures.hits));
    await page.screenshot(path.join(outDir, 'web-promotion.png'));
  });
  await check('the console carries the game\'s lines at their levels and no errors', async () => {
    fs.writeFileSync(path.join(outDir, 'console.json'), JSON.stringify(page.console, null, 1));
    const lines = await gameLines(page);
    if (!lines.some((l) => l.includes("scene 'splash' (0) loaded"))) throw new Error('no game log lines: ' + lines.slice(0, 5));
    const bad = consoleErrors(page);
    if (bad.length) throw new Error(bad.map((b) => b.text).slice(0, 5).join(' | '));
    // A plain line is information; only the game's own warnings are warnings.
    const misfiled = page.console.filter((c) => lines.includes(c.text) && (c.type === 'warning') !== /^warning: /.test(c.text));
    if (misfiled.length) throw new Error(`${misfiled.length} game lines at the wrong level, e.g. ${misfiled[0].type}: "${misfiled[0].text}"`);
  });

  // The saves survive a reload: the privacy answer is there, so the splash goes straight on. This visit
  // has had no taps (a script's taps count as touches), so the mouse is tried here.
  const mouseSubjects = ['field Player Transform.eulerAngles', 'active Canvas/Pause'];
  const again = [
    '#! --scene 0',
    'frames 1',
    'print pref PrivacyPolicy',
    'expect pref PrivacyPolicy 1',
    'echo web: progress kept',
    'load-scene 2',
    'wait-until scene 2 within 30',
    ...intoLevel,
    'echo web: mouse now',
  ];
  await check('the saved progress is found again after a reload', async () => {
    await page.eval('new Promise((done) => window.tiptoe.flush(done))');
    await page.navigate(base);
    await page.waitFor('window.tiptoe && window.tiptoe.ready', 'the page to load again', 90);
    page.hooks = await hasHooks(page);
    const script = again.concat(page.hooks ? ['wait-real 600'] : watch(mouseSubjects, 3000));
    await page.eval(`window.tiptoe.writeFile('/tmp/again.tts', ${JSON.stringify(script.join('\n'))}); window.tiptoe.start(['--script', '/tmp/again.tts']); true`);
    await page.waitFor(`${hasLine('web: progress kept')} || ${hasLine('expected')}`, 'the saved value', 60);
    const lines = await gameLines(page);
    if (!lines.some((l) => l.includes('web: progress kept'))) throw new Error(lines.slice(-5).join(' | '));
  });

  const angles = () => read(page, 'field Player Transform.eulerAngles');
  let centre = { x: 640, y: 360 };
  await check('a free mouse does not turn the view (no look without pointer lock)', async () => {
    await page.waitFor(`${hasLine('web: mouse now')} || ${hasLine('expected')}`, 'the level', 90);
    const box = await canvasBox(page);
    centre = { x: Math.round(box.x + box.w / 2), y: Math.round(box.y + box.h / 2) };
    await lockState(page);
    await page.frames(3);
    const before = await angles();
    await moveMouse(page, 20, { x: centre.x - 150, y: centre.y });
    await page.frames(4);
    const after = await angles();
    console.log(`        the view before and after the free mouse moved: ${JSON.stringify(before)}, ${JSON.stringify(after)}`);
    if (turned(before, after) > 0.01) throw new Error(`the view turned from ${JSON.stringify(before)} to ${JSON.stringify(after)}`);
    if ((await lockState(page)).locked) throw new Error('the pointer was locked without a click');
  });
  await check('a click asks for pointer lock and the mouse turns the view', async () => {
    const before = await angles();
    await click(page, centre);
    // The lock comes with the click; the mouse moves until it has.
    const end = Date.now() + 20000;
    while (!(await lockState(page)).locked && Date.now() < end) await moveMouse(page, 2, centre);
    const state = await lockState(page);
    if (!state.locked) throw new Error(`the canvas did not get pointer lock after a click (${JSON.stringify(state)})`);
    await moveMouse(page, 10, centre);
    const after = await readUntil(page, 'field Player Transform.eulerAngles', (v) => turned(before, v) > 2, 'the locked mouse turns the view');
    console.log(`        pointer lock ${JSON.stringify(state)}; the view turned from ${JSON.stringify(before)} to ${JSON.stringify(after)}`);
  });
  await check('one Escape (the browser\'s, which ends the lock) pauses play at once', async () => {
    if (!(await lockState(page)).locked) throw new Error('the pointer is not locked before Escape');
    // The page's frames from the moment the lock ended (the test reads the game every 100 ms).
    await page.eval(`window.tiptoeFrames = -1; document.addEventListener('pointerlockchange', () => {
      if (document.pointerLockElement || window.tiptoeFrames >= 0) return;
      window.tiptoeFrames = 0; (function f() { window.tiptoeFrames += 1; requestAnimationFrame(f); })(); }); true`);
    await key(page, 'Escape', 'Escape', 27);
    await readUntil(page, 'active Canvas/Pause', (v) => v === true, 'the pause screen after one Escape', 10);
    const frames = await page.eval('window.tiptoeFrames');
    if ((await lockState(page)).locked) throw new Error('the pointer is still locked on the pause screen');
    console.log(`        paused within ${frames} frames of the lock's end`);
    if (frames < 0 || frames > 6) throw new Error(`the pause screen came ${frames} frames after the lock ended`);
    const before = await angles();
    await moveMouse(page, 10, centre);
    await page.frames(3);
    if (turned(before, await angles()) > 0.01) throw new Error('the free mouse turned the view on the pause screen');
    await page.screenshot(path.join(outDir, 'web-paused.png'));
  });
  await check('Resume on the pause screen asks for the pointer lock again', async () => {
    const resume = await screenRect(page, 'Canvas/Pause/Resume');
    if (!resume) throw new Error('no Resume button on screen');
    await click(page, middle(resume));
    await readUntil(page, 'active Canvas/Pause', (v) => v === false, 'play after Resume', 10);
    // No second click: the Resume click's gesture carries the request.
    const end = Date.now() + 5000;
    while (!(await lockState(page)).locked && Date.now() < end) await sleep(100);
    if (!(await lockState(page)).locked) throw new Error('the pointer stays free after Resume');
    const before = await angles();
    await moveMouse(page, 10, centre);
    await readUntil(page, 'field Player Transform.eulerAngles', (v) => turned(before, v) > 2, 'the mouse turns the view after Resume');
  });
  await check('a switch to another tab ends the lock and play is paused on coming back', async () => {
    if (!(await lockState(page)).locked) throw new Error('the pointer is not locked before the switch');
    const other = await page.browserSend('Target.createTarget', { url: 'about:blank' });
    try {
      await page.browserSend('Target.activateTarget', { targetId: other.targetId });
      await page.waitFor('document.visibilityState === "hidden"', 'the game\'s tab to be hidden', 10);
      if ((await lockState(page)).locked) throw new Error('the pointer is still locked with the tab hidden');
    } finally {
      await page.browserSend('Target.activateTarget', { targetId: page.targetId });
      await page.browserSend('Target.closeTarget', { targetId: other.targetId });
    }
    await readUntil(page, 'active Canvas/Pause', (v) => v === true, 'the pause screen after the tab switch', 10);
  });
  await check('Quit in the menu shows a page to play again', async () => {
    await run(page, ['load-scene 1']);
    await readUntil(page, 'scene', (v) => v === 1, 'the menu', 60);
    // The menu's panels of the day (rewards) may come first; they are closed as a player would.
    await readUntil(page, 'active Canvas/MainMenu/Quit', (v) => v === true, 'the Quit button', 30);
    await run(page, ['activate Canvas/DailyRewards false']).catch(() => {});
    await page.frames(2);
    await click(page, middle(await screenRect(page, 'Canvas/MainMenu/Quit')));
    await readUntil(page, 'active Canvas/Exit/Panel/Yes', (v) => v === true, 'the question to leave', 20);
    await click(page, middle(await screenRect(page, 'Canvas/Exit/Panel/Yes')));
    await page.waitFor('!document.getElementById("ended").classList.contains("hidden")', 'the page after Quit', 30);
    await page.screenshot(path.join(outDir, 'web-quit.png'));
    const again = await page.eval('(() => { const r = document.getElementById("again").getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; })()');
    await click(page, middle(again));
    await page.waitFor('window.tiptoe && window.tiptoe.ready && !document.getElementById("start").classList.contains("hidden")', 'the start screen after Play again', 60);
  });
  return timings;
}

async function phoneVisit(page, base) {
  await page.emulate(phone);
  const subjects = ['field Player Transform.position', 'field Player Transform.localScale', 'field Player Transform.eulerAngles',
    'field Player/Joint/Camera Camera.fieldOfView', 'active Canvas/Controls/Joystick'];
  // As a phone comes to the page the first time: no settings of its own, the shipped catalogue link.
  // The wife stands still and sees nothing, so the controls are tried wherever the stick takes him.
  const script = ['#! --scene 2', ...intoLevel, 'set Wife WifeAI.enabled false', 'echo web: touch now'];
  await startGame(page, base, (hooks) => script.concat(hooks ? ['wait-real 600'] : watch(subjects, 3000)),
    { prepare: forget('/data/settings.json') + forget('/data/game_config.json') });
  await page.waitFor(`${hasLine('web: touch now')} || ${hasLine('expected')}`, 'the level on the phone', 120);
  const fixed = await scriptFailed(page);
  if (fixed.length) console.log('        the phone visit\'s script: ' + fixed.join(' | '));

  await check('a phone starts at its first quality level: the canvas at one pixel per page point', async () => {
    const box = await canvasBox(page);
    console.log(`        canvas ${box.pw}x${box.ph} pixels for ${box.w.toFixed(0)}x${box.h.toFixed(0)} points at device pixel ratio ${phone.ratio}`);
    if (Math.abs(box.pw - Math.round(box.w)) > 1) throw new Error(`the canvas is ${box.pw} pixels wide for ${box.w} points`);
  });
  await check('the first touch shows the touch controls, and a drag on the right half turns the view', async () => {
    if ((await read(page, 'active Canvas/Controls/Joystick')) !== false) throw new Error('the touch controls showed before any touch');
    const box = await canvasBox(page);
    // The look pad is one of the touch controls: a first tap shows them.
    await tap(page, { x: Math.round(box.x + box.w * 0.5), y: Math.round(box.y + box.h * 0.5) });
    await readUntil(page, 'active Canvas/Controls/Joystick', (v) => v === true, 'the touch controls after a touch');
    const before = await read(page, 'field Player Transform.eulerAngles');
    await drag(page, { x: box.x + box.w * 0.6, y: box.y + box.h * 0.45 }, 120, 0, 6);
    await readUntil(page, 'field Player Transform.eulerAngles', (v) => turned(before, v) > 5, 'the view after a drag');
  });
  await check('the stick walks', async () => {
    const before = await read(page, 'field Player Transform.position');
    const stick = middle(await screenRect(page, 'Canvas/Controls/Joystick'));
    await drag(page, stick, 0, -40, 4, 2000);
    await readUntil(page, 'field Player Transform.position', (v) => Math.hypot(v[0] - before[0], v[2] - before[2]) > 0.5, 'the walk with the stick');
    await page.screenshot(path.join(outDir, 'web-phone-walk.png'));
  });
  await check('Jump lifts the husband', async () => {
    const y0 = (await read(page, 'field Player Transform.position'))[1];
    await tap(page, middle(await screenRect(page, 'Canvas/Controls/Jump')));
    await readUntil(page, 'field Player Transform.position', (v) => v[1] > y0 + 0.2, 'the jump', 5);
  });
  await check('Crouch lowers him while held', async () => {
    await readUntil(page, 'field Player Transform.position', () => true, 'the landing', 1);
    await touchDown(page, middle(await screenRect(page, 'Canvas/Controls/BodyButtons/Crouch')));
    try {
      await readUntil(page, 'field Player Transform.localScale', (v) => v[1] < 0.9, 'the crouch while held', 8);
    } finally { await touchUp(page); }
    await readUntil(page, 'field Player Transform.localScale', (v) => v[1] > 0.99, 'standing after the release', 8);
  });
  await check('Zoom narrows the view while held', async () => {
    const fov = await read(page, 'field Player/Joint/Camera Camera.fieldOfView');
    await touchDown(page, middle(await screenRect(page, 'Canvas/Controls/BodyButtons/Zoom')));
    try {
      await readUntil(page, 'field Player/Joint/Camera Camera.fieldOfView', (v) => v < fov - 10, 'the zoom while held', 8);
      await page.screenshot(path.join(outDir, 'web-phone-zoom.png'));
    } finally { await touchUp(page); }
    await readUntil(page, 'field Player/Joint/Camera Camera.fieldOfView', (v) => v > fov - 3, 'the view after the release', 8);
  });
  await check('the page\'s Full screen button stays clear of the game\'s controls at every screen shape', async () => {
    // Everything a player may press or read while playing, shown at once where the game lets it.
    const extras = ['Canvas/Task', 'Canvas/WifeView', 'Canvas/Radar', 'Canvas/Distract'];
    const wasOn = [];
    for (const e of extras) wasOn.push(await read(page, `active-self ${e}`));
    await run(page, extras.map((e) => `activate ${e} true`));
    const controls = ['Canvas/Controls/Joystick', 'Canvas/Controls/Jump', 'Canvas/Controls/PauseButton', 'Canvas/Controls/BodyButtons/Crouch',
      'Canvas/Controls/BodyButtons/Zoom', 'Canvas/Controls/BodyButtons/Sprint', 'Canvas/PickDrop', 'Canvas/Action', 'Canvas/Items',
      'Canvas/Distract', 'Canvas/WifeView', 'Canvas/Task', 'Canvas/Radar', 'Canvas/Coins'];
    const problems = [];
    if (!page.hooks) throw new Error('this build has no page hooks (window.tiptoe.screenRect)');
    try {
      for (const [width, height] of screenShapes) {
        await page.emulate({ width, height, ratio: 1, touch: true });
        // The game has seen the new size once the pause button sits at the canvas's right edge again.
        await page.waitFor(`(() => { const c = document.getElementById('canvas').getBoundingClientRect(); const r = window.tiptoe.screenRect('Canvas/Controls/PauseButton');
          return r && Math.abs(c.width - (r.x + r.w) - 24 * Math.sqrt(c.width / 1280 * c.height / 720)) < 2; })()`, `the layout at ${width}x${height}`, 30);
        const full = await page.eval('(() => { const r = document.getElementById("full").getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; })()');
        if (full.w === 0) problems.push(`${width}x${height}: the Full screen button is not shown`);
        const shown = [];
        for (const c of controls) {
          const r = await screenRect(page, c);
          if (!r) continue;
          shown.push(c.split('/').pop());
          if (overlap(full, r)) problems.push(`${width}x${height}: it covers ${c}`);
        }
        console.log(`        ${width}x${height}: the button at ${full.x.toFixed(0)},${full.y.toFixed(0)} ${full.w.toFixed(0)}x${full.h.toFixed(0)}, clear of ${shown.join(' ')}`);
        if (!shown.includes('PauseButton') || !shown.includes('Coins')) problems.push(`${width}x${height}: the pause button or the coins are not shown`);
      }
    } finally {
      await page.emulate(phone);
      await run(page, extras.map((e, i) => `activate ${e} ${wasOn[i]}`));
      await page.frames(2);
    }
    if (problems.length) throw new Error(problems.join('; '));
  });
  await check('the phone visit asks for nothing it cannot have and logs no errors', async () => {
    fs.writeFileSync(path.join(outDir, 'console-phone.json'), JSON.stringify(page.console, null, 1));
    if (page.requests.length) throw new Error('refused or missing: ' + page.requests.slice(0, 5).join(' | '));
    const bad = consoleErrors(page);
    if (bad.length) throw new Error(bad.map((b) => b.text).slice(0, 5).join(' | '));
  });
  await itemVisit(page, base);
  await page.emulate(desktop);
}

// The first level's kettle, on the phone: the blue button picks it up and the green one puts it on the
// stove. The script takes the husband to each (the places of tests/scene/husband_kettle.tts's route)
// and waits for each button's effect, which the test's finger brings.
async function itemVisit(page, base) {
  const level = 'KettleOn/PlayArea';
  const script = ['#! --scene 2', ...intoLevel, 'activate Wife false',
    'set Player Transform.position [-4.3,0.9,-1.8]', 'set Player Transform.eulerAngles [0,59,0]', `look-at ${level}/Kettle`,
    'wait-until active Canvas/PickDrop true within 10', 'echo web: pick now',
    'wait-until exists Player/Joint/Camera/Hand/Kettle true within 60', 'wait 1',
    'set Player Transform.position [-6.8,0.9,-1.9]', `look-at ${level}/Stove`,
    'wait-until active Canvas/Action true within 10', 'echo web: use now',
    `wait-until active ${level}/Stove false within 60`, 'echo web: used', 'wait-real 600'];
  await startGame(page, base, script);
  const step = async (marker) => {
    await page.waitFor(`${hasLine(marker)} || window.tiptoe.lines.some((l) => /\.tts:\d+/.test(l))`, marker, 120);
    const failed = await scriptFailed(page);
    if (failed.length) throw new Error('the route to it: ' + failed.join(' | '));
  };
  await check('the blue button picks up the item it offers', async () => {
    await step('web: pick now');
    await tap(page, middle(await screenRect(page, 'Canvas/PickDrop')));
    await readUntil(page, 'exists Player/Joint/Camera/Hand/Kettle', (v) => v === true, 'the kettle in the hand');
  });
  await check('the green button uses what it offers', async () => {
    await step('web: use now');
    await page.screenshot(path.join(outDir, 'web-phone-use.png'));
    await tap(page, middle(await screenRect(page, 'Canvas/Action')));
    await step('web: used');
  });
}

// The level's frame rate: the page's frames (one game frame each) over a few seconds of play.
async function frameRate(page, base, screen, quality) {
  await page.emulate(screen);
  const extra = quality === null ? [] : ['--quality', String(quality)];
  // The wife stands still: a catch would end the level under the measurement.
  // A new player's progress, so every build measures its first level.
  await startGame(page, base, ['#! --scene 2', ...intoLevel, 'set Wife WifeAI.enabled false', 'echo web: measure now', 'wait-real 600'],
    { extra, prepare: forget('/data/settings.json') + forget('/data/prefs.db') });
  await page.waitFor(hasLine('web: measure now'), 'the level', 120);
  // How long the page took to be ready (content and saves), and the level from the start call to its
  // first frame (a build without startedAt counts from when the page began).
  const load = await page.eval(`(() => { const t = window.tiptoe; const i = t.lines.findIndex((l) => /scene '[^']*' \\(2\\) loaded/.test(l));
    return { ready: t.readyAt, level: i < 0 ? NaN : t.times[i] - (t.startedAt || 0) }; })()`);
  await sleep(1000);
  const fps = await page.eval(`new Promise((done) => { let n = 0; const t0 = performance.now();
    const f = () => { n += 1; const t = performance.now() - t0; if (t < 5000) requestAnimationFrame(f); else done(n / (t / 1000)); };
    requestAnimationFrame(f); })`);
  const box = await canvasBox(page);
  return { fps, canvas: `${box.pw}x${box.ph}`, ...load };
}

async function frameRates(page, builds) {
  const rows = [];
  const cases = [];
  for (const q of [null, 0, 1, 2, 3]) cases.push(['phone 844x390 at ratio 3', phone, q]);
  for (const q of [0, 1, 2, 3]) cases.push(['1280x720 at ratio 1', desktop, q]);
  for (const [i, [label, screen, q]] of cases.entries()) {
    const row = { label, quality: q === null ? 'default' : String(q) };
    // Which build goes first changes from case to case: the second visit of a pair was slower to load.
    for (const b of i % 2 ? [...builds].reverse() : builds) row[b.name] = await frameRate(page, b.base, screen, q);
    rows.push(row);
    console.log(`        frame rate, ${label}, quality ${row.quality}: ` +
      builds.map((b) => `${b.name} ${row[b.name].fps.toFixed(2)} fps, canvas ${row[b.name].canvas}`).join('; '));
  }
  await page.emulate(desktop);
  return rows;
}

// Input of the wrong JSON type: saved settings whose values are of the wrong kind, a downloaded catalogue
// whose game name is a number, and script values that are no JSON at all (read through the game's
// try-and-catch path, which a build that cannot catch would stop on). Each gets a message that names
// it, and the game plays on.
async function wrongInputVisit(page, base, picturesBase) {
  const settings = JSON.stringify({ qualityLevel: 'high', invertY: 3, masterVolume: 0.25 });
  const config = JSON.stringify({ crossPromotion: { catalogueLink: `${picturesBase}/cp-wrong.json` } });
  await check('settings and a catalogue of the wrong types get messages naming them, and the game plays on', async () => {
    await startGame(page, base, ['#! --scene 2', ...intoLevel, 'echo web: wrong input now', 'wait-real 600'], {
      prepare: `window.tiptoe.writeFile('/data/settings.json', ${JSON.stringify(settings)});
        window.tiptoe.writeFile('/data/game_config.json', ${JSON.stringify(config)});` });
    await page.waitFor(`${hasLine('web: wrong input now')} || ${hasLine('expected')}`, 'the level', 120);
    await page.waitFor(hasLine('cannot be read'), 'the catalogue\'s message', 30);
    const lines = await gameLines(page);
    const want = [/settings\.json: "qualityLevel" is not a number/, /settings\.json: "invertY" is not true or false/,
      /the catalogue \S*cp\.json cannot be read: cp\[0\]\.gameName is not a text/];
    const missing = want.filter((w) => !lines.some((l) => w.test(l)));
    if (missing.length) throw new Error('no message like ' + missing.join(', ') + ' in ' + lines.filter((l) => /^warning|^error/.test(l)).join(' | '));
    const before = await read(page, 'frame');
    await page.frames(10);
    if ((await read(page, 'frame')) <= before) throw new Error('the game stopped');
  });
  await check('a script value that is no JSON gets the script\'s message, and the game plays on', async () => {
    const r = await page.eval(`window.tiptoe.run('set Player FirstPersonController.mouseSensitivity fast')`);
    if (!r.error || !r.error.includes('fast')) throw new Error('the answer was ' + JSON.stringify(r));
    console.log('        the script\'s message: ' + r.error);
    const before = await read(page, 'frame');
    await page.frames(10);
    if ((await read(page, 'frame')) <= before) throw new Error('the game stopped');
    const bad = page.console.filter((c) => c.type === 'exception' || /abort|the game stopped/i.test(c.text));
    if (bad.length) throw new Error(bad.map((b) => b.text).slice(0, 3).join(' | '));
  });
  // The next visits start from the shipped settings and catalogue.
  await page.eval(`(() => { const FS = Module.FS; ${forget('/data/settings.json')} ${forget('/data/game_config.json')} ${forget('/data/cp.json')} return true; })()`);
}

// The WebGL context taken away in play, as a GPU reset does (the WEBGL_lose_context extension), and given
// back: the page says so and waits with the game's frames stopped, the saves (a coin reward taken just
// before) are kept, and once the context is back the page starts again and the game draws. A context
// the browser never gives back gets the same new start after the page's wait.
async function contextLostVisit(page, base) {
  const script = ['#! --scene 1', 'wait 1', 'call Canvas/Store StoreScript.GiveCoinsReward_1000',
    'load-scene 2', 'wait-until scene 2 within 30', ...intoLevel, 'echo web: lose now', 'wait-real 600'];
  const loseContext = () => {
    page.forcedLosses += 1;
    return page.eval(`(() => { const gl = document.getElementById('canvas').getContext('webgl2');
      window.tiptoeLose = gl.getExtension('WEBGL_lose_context'); window.tiptoeLose.loseContext(); return true; })()`);
  };
  // The page came back: its own reload leaves no trace of the test's handle on the old page.
  const startedAgain = (seconds) => page.waitFor('window.tiptoeLose === undefined && window.tiptoe && window.tiptoe.ready', 'the page to start again', seconds);
  const gameFrames = () => read(page, 'frame');
  // Whether a player sees the Full screen button: it is shown and nothing lies over its middle.
  const fullButtonSeen = () => page.eval(`(() => { const b = document.getElementById('full'); const r = b.getBoundingClientRect();
    return r.width > 0 && document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2) === b; })()`);
  let coins = null;
  await check('a lost WebGL context stops the game\'s frames, says so and waits for the context', async () => {
    await startGame(page, base, script);
    await page.waitFor(`${hasLine('web: lose now')} || ${hasLine('expected')}`, 'the level', 120);
    const failed = await scriptFailed(page);
    if (failed.length) throw new Error('the way to the level: ' + failed.join(' | '));
    coins = await read(page, 'pref Coins');
    if (!(await fullButtonSeen())) throw new Error('the Full screen button is not seen in play');
    await loseContext();
    await page.waitFor('window.tiptoe.contextLost', 'the page to see the loss', 5);
    const shown = await page.eval('(() => { const c = document.getElementById("loading"); return c.classList.contains("hidden") ? "" : c.textContent; })()');
    if (!/graphics were lost/.test(shown)) throw new Error(`the page shows "${shown}"`);
    if (await fullButtonSeen()) throw new Error('the Full screen button shows over the lost graphics\' message');
    const before = await gameFrames();
    await sleep(1500);
    const after = await gameFrames();
    if (after !== before) throw new Error(`the game ran ${after - before} frames on a lost context`);
    if (!(await page.eval('window.tiptoeLose !== undefined'))) throw new Error('the page started again before the context came back');
    await page.screenshot(path.join(outDir, 'web-context-lost.png'));
  });
  await check('once the context is back the page starts again, the saves are kept and the game draws', async () => {
    const from = page.console.length;
    await page.eval('window.tiptoeLose.restoreContext(); true');
    await startedAgain(30);
    page.console.splice(0, from);
    await startGame(page, null, ['#! --scene 2', ...intoLevel, 'echo web: back', 'wait-real 600']);
    await page.waitFor(`${hasLine('web: back')} || ${hasLine('expected')}`, 'the level after the new start', 120);
    const now = await read(page, 'pref Coins');
    if (now !== coins) throw new Error(`the coins were ${coins} before the loss and are ${now} after it`);
    const file = path.join(outDir, 'web-context-restored.png');
    await page.screenshot(file);
    if (fs.statSync(file).size < 20000) throw new Error(`the screenshot is ${fs.statSync(file).size} bytes: nothing drawn?`);
    const bad = consoleErrors(page);
    if (bad.length) throw new Error(bad.map((b) => b.text).slice(0, 5).join(' | '));
  });
  await check('a context the browser never gives back: the page starts again after its wait', async () => {
    await loseContext();
    await page.waitFor('window.tiptoe.contextLost', 'the page to see the loss', 5);
    await startedAgain(20);
  });
}

// One whole run in a new browser. Returns whether the WebGL context was lost on the way (a loss the test
// forces itself is not counted).
async function attempt(base, pictures, picturesBase, builds) {
  results = [];
  const browser = await startBrowser();
  const page = await Page.open(browser.match[1], base);
  page.forcedLosses = 0;
  const contextLost = () => page.history.filter((c) => c.text.includes('graphics context was lost')).length > page.forcedLosses;
  // TIPTOE_WEB_ONLY=part,part plays only those parts (desktop, phone, wrong-input, context, frame-rate).
  const only = process.env.TIPTOE_WEB_ONLY ? process.env.TIPTOE_WEB_ONLY.split(',') : null;
  const wanted = (part) => !only || only.includes(part);
  let timings = { ready: NaN, splash: NaN };
  if (wanted('desktop')) timings = await desktopVisits(page, base, pictures, picturesBase);
  if (wanted('phone')) await phoneVisit(page, base);
  if (wanted('wrong-input')) await wrongInputVisit(page, base, picturesBase);
  if (wanted('context')) await contextLostVisit(page, base);
  let rates = [];
  if (wanted('frame-rate')) await check('the level\'s frame rate is measured at each quality level', async () => {
    rates = await frameRates(page, builds);
    for (const r of rates) {
      if (r.quality === 'default' || r.label.startsWith('1280')) continue;
      const [w] = r.new.canvas.split('x').map(Number);
      const want = Math.round(693 * Math.min(phone.ratio, maxPixelRatio[Number(r.quality)]));
      if (Math.abs(w - want) > 2) throw new Error(`at quality ${r.quality} the phone's canvas is ${r.new.canvas}, not ${want} wide`);
    }
  });
  const lost = contextLost();
  browser.child.kill('SIGKILL');
  return { lost, timings, rates };
}

async function serve(dir) {
  const server = await startAndWaitFor('python3', [path.join(root, 'scripts/web/serve.py'), dir, '--port', '0'],
    /served at (http:\/\/127\.0\.0\.1:\d+\/)/, 'the web server');
  return server.match[1];
}

async function main() {
  const started = Date.now();
  const base = await serve(siteDir);
  const builds = [{ name: 'new', base, site: siteDir }];
  if (oldSiteDir) builds.unshift({ name: 'old', base: await serve(oldSiteDir), site: oldSiteDir });
  const pictures = await startPictureServer();
  const picturesBase = `http://127.0.0.1:${pictures.server.address().port}`;

  let run1 = await attempt(base, pictures, picturesBase, builds);
  if (run1.lost) {
    console.log('The browser took the WebGL context away during the run (a busy machine); playing once more.');
    run1 = await attempt(base, pictures, picturesBase, builds);
  }
  const wasm = fs.statSync(path.join(siteDir, 'tiptoe.wasm')).size;
  const data = fs.statSync(path.join(siteDir, 'tiptoe.data')).size;
  console.log(`web build: wasm ${(wasm / 1e6).toFixed(2)} MB, data ${(data / 1e6).toFixed(2)} MB; ` +
    `content loaded ${(run1.timings.ready / 1000).toFixed(2)} s after the page began, splash on screen at ${(run1.timings.splash / 1000).toFixed(2)} s`);
  if (run1.rates.length) {
    console.log('| screen | quality | ' + builds.map((b) => `${b.name}: fps | canvas`).join(' | ') + ' |');
    for (const r of run1.rates) console.log(`| ${r.label} | ${r.quality} | ` + builds.map((b) => `${r[b.name].fps.toFixed(2)} | ${r[b.name].canvas}`).join(' | ') + ' |');
    // Over every frame-rate visit: the page ready, and the level's first frame after the start call.
    const median = (xs) => { const s = xs.filter((x) => Number.isFinite(x)).sort((a, b) => a - b); return s.length ? s[Math.floor(s.length / 2)] : NaN; };
    for (const b of builds) {
      const ready = run1.rates.map((r) => r[b.name].ready), level = run1.rates.map((r) => r[b.name].level);
      console.log(`load, ${b.name} (${b.site}): page ready median ${median(ready).toFixed(0)} ms (${ready.map((x) => x.toFixed(0)).join(' ')}); ` +
        `level's first frame median ${median(level).toFixed(0)} ms (${level.map((x) => x.toFixed(0)).join(' ')})`);
    }
  }
  const failed = results.filter((r) => !r[1]).length;
  console.log(`${results.length - failed} passed, ${failed} failed (${((Date.now() - started) / 1000).toFixed(0)} s)`);
  pictures.server.close();
  cleanUp();
  process.exit(failed ? 1 : 0);
}

main().catch((e) => { console.error(e); cleanUp(); process.exit(1); });
