// Plays the web build in headless Chromium: the page loads, the splash leads to the menu and the
// game-play scene (driven by the game's own script driver), the cross-promotion pictures come from a
// loopback server and are decoded in the page, a touch shows the touch controls, a click asks for
// pointer lock and the mouse turns the view, the console carries the game's log lines and no errors,
// screenshots are taken, and after a reload the saved progress is found again.
//
// When the browser takes the WebGL context away (seen on a machine under heavy load) the page reloads;
// the test then says so and plays everything once more in a new browser.
//
//   node --experimental-websocket tests/web/browser_test.mjs SITE_DIR OUT_DIR
//
// Prints "N passed, N failed" and exits non-zero on any failure.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

const [siteDir, outDir] = process.argv.slice(2);
if (!siteDir || !outDir) {
  console.error('usage: browser_test.mjs SITE_DIR OUT_DIR');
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
function startAndWaitFor(cmd, args, pattern, what) {
  const child = spawn(cmd, args, { stdio: ['ignore', 'pipe', 'pipe'] });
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
    page.send = (m, p) => send(m, p, sessionId);
    page.console = [];   // since the last navigation
    page.history = [];   // the whole run
    page.record = (entry) => { page.console.push(entry); page.history.push(entry); };
    client.listeners.push((msg) => {
      if (msg.sessionId !== sessionId) return;
      if (msg.method === 'Runtime.consoleAPICalled') {
        page.record({ type: msg.params.type, text: msg.params.args.map((a) => a.value ?? a.description ?? '').join(' ') });
      } else if (msg.method === 'Log.entryAdded') {
        page.record({ type: 'browser-' + msg.params.entry.level, text: msg.params.entry.text });
      } else if (msg.method === 'Runtime.exceptionThrown') {
        page.record({ type: 'exception', text: msg.params.exceptionDetails.exception?.description || msg.params.exceptionDetails.text });
      }
    });
    await page.send('Runtime.enable');
    await page.send('Page.enable');
    await page.send('Log.enable');
    await page.navigate(url);
    return page;
  }
  async navigate(url) {
    this.console.length = 0;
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
// The value a script's `print SUBJECT` gave: "SUBJECT = value".
async function printed(page, subject) {
  const lines = await gameLines(page);
  const line = lines.filter((l) => l.startsWith(subject + ' = ')).pop();
  if (line === undefined) throw new Error(`the game printed no "${subject}"`);
  return line.slice(subject.length + 3);
}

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

// The canvas's place on the page, for synthetic input.
const canvasBox = (page) => page.eval('(() => { const r = document.getElementById("canvas").getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; })()');

async function touchAndLook(page) {
  const box = await canvasBox(page);
  // A drag on the right half: the look pad's side of the screen.
  const x = box.x + box.w * 0.75, y = box.y + box.h * 0.5;
  const point = (dx) => [{ x: x + dx, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(0) });
  for (let i = 1; i <= 5; ++i) {
    await sleep(50);
    await page.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(i * 20) });
  }
  await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

async function clickAndMouseLook(page) {
  const box = await canvasBox(page);
  const x = Math.round(box.x + box.w / 2), y = Math.round(box.y + box.h / 2);
  const mouse = (type, mx, extra = {}) => page.send('Input.dispatchMouseEvent', { type, x: mx, y, button: 'left', clickCount: 1, ...extra });
  // Every grant and refusal counts (the game may let the lock go again between two looks).
  await page.eval(`window.tiptoeLock = { granted: 0, refused: 0 };
    document.addEventListener('pointerlockchange', () => { if (document.pointerLockElement) window.tiptoeLock.granted += 1; });
    document.addEventListener('pointerlockerror', () => { window.tiptoeLock.refused += 1; }); true`);
  // A person's click: the button stays down for a few frames. The game asks for the lock when it sees
  // the press, and the browser carries the request out at the release (the next click event).
  await mouse('mousePressed', x);
  await sleep(400);
  await mouse('mouseReleased', x);
  // The game asks for the lock at its next frame and the browser grants it at the next input event: the
  // mouse moves on until it has.
  let locked = false, movesAfterLock = 0;
  for (let i = 1; i <= 300 && movesAfterLock < 10; ++i) {
    if (locked) movesAfterLock += 1;
    await sleep(50);
    await mouse('mouseMoved', x + (i % 20) * 10, { button: 'none' });
    locked = locked || await page.eval('window.tiptoeLock.granted > 0');
  }
  const counts = await page.eval('JSON.stringify(window.tiptoeLock)');
  console.log(`        pointer lock events: ${counts}`);
  return locked;
}

// One whole visit and reload in a new browser. Returns whether the WebGL context was lost on the way.
async function attempt(base, pictures, picturesBase) {
  results = [];
  const browser = await startBrowser();
  const page = await Page.open(browser.match[1], base);
  const contextLost = () => page.history.some((c) => c.text.includes('graphics context was lost'));

  let timings = { ready: 0, splash: 0 };
  await check('the page loads its content and is ready to start', async () => {
    await page.waitFor('window.tiptoe && window.tiptoe.ready', 'the page to load', 90);
    await page.waitFor('document.getElementById("start") && !document.getElementById("start").classList.contains("hidden")', 'the tap-to-start screen', 5);
  });

  // The first visit: splash, privacy accepted, menu, then the game-play scene; then the promotion
  // panel, a touch, and the mouse. The script waits while the test looks and gives input.
  const firstVisit = [
    '#! --scene 0',
    'wait 3.05',
    'expect active Canvas/PrivacyPolicy true',
    'tap Canvas/PrivacyPolicy/Panel/Accept',
    'wait-until scene 1 within 30',
    'echo web: the menu is up',
    'load-scene 2',
    'wait-until scene 2 within 30',
    'wait-until active Canvas/Objective true within 30',
    'wait 4',
    'tap Canvas/Objective/Card/Ok',
    'wait 1',
    'echo web: the game-play scene is up',
    'wait-real 3',
    'expect analytics "CP : LargeCPDownloadFSuccess"',
    'expect analytics "CP : SmallCPDownloadFSuccess"',
    'activate Canvas/BigPromo true',
    'wait-real 1',
    'echo web: the promotion is up',
    'wait-real 3',
  ].join('\n');
  await check('the splash leads to the menu and the game-play scene', async () => {
    // The promotion catalogue comes from the loopback server (a data-folder setting, as a tester sets it).
    const config = JSON.stringify({ crossPromotion: { catalogueLink: `${picturesBase}/cp.json` } });
    await page.eval(`window.tiptoe.writeFile('/data/game_config.json', ${JSON.stringify(config)}); true`);
    await page.eval(`window.tiptoe.writeFile('/tmp/first.tts', ${JSON.stringify(firstVisit)}); window.tiptoe.start(['--script', '/tmp/first.tts']); true`);
    await page.waitFor(hasLine("scene 'splash' (0) loaded"), 'the splash', 30);
    timings = await page.eval(`(() => { const t = window.tiptoe; const i = t.lines.findIndex((l) => l.includes("scene 'splash' (0) loaded")); return { ready: t.readyAt, splash: t.times[i] }; })()`);
    await page.waitFor(hasLine('web: the menu is up'), 'the menu', 60);
    await page.waitFor(hasLine('web: the game-play scene is up'), 'the game-play scene', 60);
  });
  await check('a screenshot of the game-play scene shows a drawn picture', async () => {
    const file = path.join(outDir, 'web-gameplay.png');
    await page.screenshot(file);
    const size = fs.statSync(file).size;
    // A blank canvas compresses to a few kilobytes; a drawn room with its interface does not.
    if (size < 20000) throw new Error(`the screenshot is ${size} bytes: nothing drawn?`);
  });
  await check('the cross-promotion pictures are downloaded and decoded in the browser', async () => {
    await page.waitFor(`${hasLine('web: the promotion is up')} || ${hasLine('expected')}`, 'the promotion panel', 30);
    const failed = (await gameLines(page)).filter((l) => l.includes('expected') || l.includes('CP: the'));
    if (failed.length) throw new Error(failed.join(' | '));
    if (!pictures.hits['/large.png'] || !pictures.hits['/small.jpg']) throw new Error('the pictures were not asked for: ' + JSON.stringify(pictures.hits));
    await page.screenshot(path.join(outDir, 'web-promotion.png'));
  });
  await check('the console carries the game\'s lines and no errors', async () => {
    fs.writeFileSync(path.join(outDir, 'console.json'), JSON.stringify(page.console, null, 1));
    const lines = await gameLines(page);
    if (!lines.some((l) => l.startsWith('tiptoe') || l.includes('scene'))) throw new Error('no game log lines: ' + lines.slice(0, 5));
    const bad = consoleErrors(page);
    if (bad.length) throw new Error(bad.map((b) => b.text).slice(0, 5).join(' | '));
  });

  // The saves survive a reload: the privacy answer is there, so the splash goes straight on. This visit
  // has had no taps yet (a script's taps count as touches), so it then tries the mouse and a touch.
  const again = [
    '#! --scene 0',
    'frames 1',
    'print pref PrivacyPolicy',
    'expect pref PrivacyPolicy 1',
    'echo web: progress kept',
    'load-scene 2',
    'wait-until scene 2 within 30',
    'wait-until active Canvas/Objective true within 30',
    'wait 4',
    'call Canvas/Objective/Card/Ok Button.Press',
    'wait 1',
    'print field Player Transform.eulerAngles',
    'echo web: mouse now',
    'wait-real 20',
    'print field Player Transform.eulerAngles',
    'echo web: mouse checked',
    'wait-real 2',
    'echo web: all done',
  ].join('\n');
  await check('the saved progress is found again after a reload', async () => {
    await page.eval('new Promise((done) => window.tiptoe.flush(done))');
    await page.navigate(base);
    await page.waitFor('window.tiptoe && window.tiptoe.ready', 'the page to load again', 90);
    await page.eval(`window.tiptoe.writeFile('/tmp/again.tts', ${JSON.stringify(again)}); window.tiptoe.start(['--script', '/tmp/again.tts']); true`);
    await page.waitFor(`${hasLine('web: progress kept')} || ${hasLine('expected')}`, 'the saved value', 60);
    const lines = await gameLines(page);
    if (!lines.some((l) => l.includes('web: progress kept'))) throw new Error(lines.slice(-5).join(' | '));
  });
  await check('a click asks for pointer lock and the mouse turns the view', async () => {
    await page.waitFor(hasLine('web: mouse now'), 'the mouse step', 60);
    const before = await printed(page, 'field Player Transform.eulerAngles');
    const pointerLocked = await clickAndMouseLook(page);
    await page.waitFor(hasLine('web: mouse checked'), 'the view after the mouse', 90);
    const after = await printed(page, 'field Player Transform.eulerAngles');
    console.log(`        pointer lock ${pointerLocked ? 'granted' : 'not granted'}; the view turned from ${before} to ${after}`);
    if (!pointerLocked) throw new Error('the canvas did not get pointer lock after a click');
    if (after === before) throw new Error('the view did not turn with the mouse');
    const bad = consoleErrors(page);
    if (bad.length) throw new Error('errors on the page: ' + bad.map((b) => b.text).slice(0, 5).join(' | '));
  });

  // A third visit, as on a phone: a finger first (a script's taps count as touches, so none here).
  const phone = [
    '#! --scene 2',
    'wait-until active Canvas/Objective true within 30',
    'wait 4',
    'call Canvas/Objective/Card/Ok Button.Press',
    'wait 1',
    'print active Canvas/Controls/Joystick',
    'echo web: touch now',
    'wait-until active Canvas/Controls/Joystick true within 60',
    'print active Canvas/Controls/Joystick',
    'echo web: touch checked',
    'wait-real 10',
    'echo web: all done',
  ].join('\n');
  await check('a touch shows the touch controls', async () => {
    fs.writeFileSync(path.join(outDir, 'console-reload.json'), JSON.stringify(page.console, null, 1));
    await page.navigate(base);
    await page.waitFor('window.tiptoe && window.tiptoe.ready', 'the page to load again', 90);
    await page.eval(`window.tiptoe.writeFile('/tmp/phone.tts', ${JSON.stringify(phone)}); window.tiptoe.start(['--script', '/tmp/phone.tts']); true`);
    await page.waitFor(hasLine('web: touch now'), 'the touch step', 60);
    const before = await printed(page, 'active Canvas/Controls/Joystick');
    if (before !== 'false') throw new Error(`the touch controls showed before any touch (${before})`);
    await touchAndLook(page);
    await page.waitFor(`${hasLine('web: touch checked')} || ${hasLine('expected')}`, 'the touch controls', 70);
    const after = await printed(page, 'active Canvas/Controls/Joystick');
    if (after !== 'true') throw new Error(`after a touch the joystick is ${after}`);
    await page.screenshot(path.join(outDir, 'web-touch.png'));
  });
  await check('the console of the phone visit carries no errors', async () => {
    fs.writeFileSync(path.join(outDir, 'console-phone.json'), JSON.stringify(page.console, null, 1));
    const bad = consoleErrors(page);
    if (bad.length) throw new Error(bad.map((b) => b.text).slice(0, 5).join(' | '));
  });
  const lost = contextLost();
  browser.child.kill('SIGKILL');
  return { lost, timings };
}

async function main() {
  const server = await startAndWaitFor('python3', [path.join(root, 'scripts/web/serve.py'), siteDir, '--port', '0'],
    /served at (http:\/\/127\.0\.0\.1:\d+\/)/, 'the web server');
  const base = server.match[1];
  const pictures = await startPictureServer();
  const picturesBase = `http://127.0.0.1:${pictures.server.address().port}`;

  let run = await attempt(base, pictures, picturesBase);
  if (run.lost) {
    console.log('The browser took the WebGL context away during the run (a busy machine); playing once more.');
    run = await attempt(base, pictures, picturesBase);
  }
  const wasm = fs.statSync(path.join(siteDir, 'tiptoe.wasm')).size;
  const data = fs.statSync(path.join(siteDir, 'tiptoe.data')).size;
  console.log(`web build: wasm ${(wasm / 1e6).toFixed(2)} MB, data ${(data / 1e6).toFixed(2)} MB; ` +
    `content loaded ${(run.timings.ready / 1000).toFixed(2)} s after the page began, splash on screen at ${(run.timings.splash / 1000).toFixed(2)} s`);
  const failed = results.filter((r) => !r[1]).length;
  console.log(`${results.length - failed} passed, ${failed} failed`);
  pictures.server.close();
  cleanUp();
  process.exit(failed ? 1 : 0);
}

main().catch((e) => { console.error(e); cleanUp(); process.exit(1); });
