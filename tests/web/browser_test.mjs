// Plays the web build in headless Chromium: the page loads, the splash leads to the menu and the
// game-play scene (driven by the game's own script driver), the console carries the game's log lines
// and no errors, a screenshot is taken, and after a reload the saved progress is found again.
//
//   node --experimental-websocket tests/web/browser_test.mjs SITE_DIR OUT_DIR
//
// Prints "N passed, N failed" and exits non-zero on any failure.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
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
    page.console = [];
    client.listeners.push((msg) => {
      if (msg.sessionId !== sessionId) return;
      if (msg.method === 'Runtime.consoleAPICalled') {
        page.console.push({ type: msg.params.type, text: msg.params.args.map((a) => a.value ?? a.description ?? '').join(' ') });
      } else if (msg.method === 'Log.entryAdded') {
        page.console.push({ type: 'browser-' + msg.params.entry.level, text: msg.params.entry.text });
      } else if (msg.method === 'Runtime.exceptionThrown') {
        page.console.push({ type: 'exception', text: msg.params.exceptionDetails.exception?.description || msg.params.exceptionDetails.text });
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

const results = [];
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
const gameLines = (page) => page.eval('JSON.stringify(window.tiptoe.lines)').then(JSON.parse);

async function main() {
  const server = await startAndWaitFor('python3', [path.join(root, 'scripts/web/serve.py'), siteDir, '--port', '0'],
    /served at (http:\/\/127\.0\.0\.1:\d+\/)/, 'the web server');
  const base = server.match[1];
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tiptoe-chromium-'));
  const flags = ['--headless=new', '--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu-sandbox',
    '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-quic', '--mute-audio', '--disable-gpu-watchdog', '--autoplay-policy=no-user-gesture-required', '--window-size=1280,720',
    `--user-data-dir=${profile}`, '--remote-debugging-port=0'];
  // Software GL is slow on a busy machine: without the watchdog's limit the page keeps its WebGL context.
  // Chromium refuses to start as root with its sandbox on; our users are not root.
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  const browser = await startAndWaitFor(findChromium(), flags, /DevTools listening on (ws:\/\/\S+)/, 'chromium');
  const page = await Page.open(browser.match[1], base);

  let timings = { ready: 0, splash: 0 };
  await check('the page loads its content and is ready to start', async () => {
    await page.waitFor('window.tiptoe && window.tiptoe.ready', 'the page to load', 90);
    await page.waitFor('document.getElementById("start") && !document.getElementById("start").classList.contains("hidden")', 'the tap-to-start screen', 5);
  });

  // The first visit: splash, privacy accepted, menu, then the game-play scene.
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
  ].join('\n');
  await check('the splash leads to the menu and the game-play scene', async () => {
    await page.eval(`window.tiptoe.writeFile('/tmp/first.tts', ${JSON.stringify(firstVisit)}); window.tiptoe.start(['--script', '/tmp/first.tts']); true`);
    await page.waitFor('window.tiptoe.lines.some((l) => l.includes("scene \'splash\' (0) loaded"))', 'the splash', 30);
    timings = await page.eval(`(() => { const t = window.tiptoe; const i = t.lines.findIndex((l) => l.includes("scene 'splash' (0) loaded")); return { ready: t.readyAt, splash: t.times[i] }; })()`);
    await page.waitFor('window.tiptoe.lines.some((l) => l.includes("web: the menu is up"))', 'the menu', 60);
    await page.waitFor('window.tiptoe.lines.some((l) => l.includes("web: the game-play scene is up"))', 'the game-play scene', 60);
  });
  await check('a screenshot of the game-play scene shows a drawn picture', async () => {
    const file = path.join(outDir, 'web-gameplay.png');
    await page.screenshot(file);
    fs.writeFileSync(path.join(outDir, 'console.json'), JSON.stringify(page.console, null, 1));
    const size = fs.statSync(file).size;
    // A blank canvas compresses to a few kilobytes; a drawn room with its interface does not.
    if (size < 20000) throw new Error(`the screenshot is ${size} bytes: nothing drawn?`);
  });
  await check('the console carries the game\'s lines and no errors', async () => {
    const lines = await gameLines(page);
    if (!lines.some((l) => l.startsWith('tiptoe') || l.includes('scene'))) throw new Error('no game log lines: ' + lines.slice(0, 5));
    // The catalogue download has no server in this test: its failure is the game's own expected line.
    const expected = (text) => text.includes('error: CP:');
    const bad = page.console.filter((c) => !expected(c.text) && (c.type === 'exception' || c.type === 'error' ||
      /(^|\s)error:|abort/i.test(c.text)));
    if (bad.length) throw new Error(bad.map((b) => b.text).slice(0, 5).join(' | '));
  });

  // The saves survive a reload: the privacy answer is there, so the splash goes straight on.
  await check('the saved progress is found again after a reload', async () => {
    await page.eval('window.tiptoe.flush(); true');
    await sleep(1000);
    await page.navigate(base);
    await page.waitFor('window.tiptoe && window.tiptoe.ready', 'the page to load again', 90);
    const again = ['#! --scene 0', 'frames 1', 'print pref PrivacyPolicy', 'expect pref PrivacyPolicy 1', 'echo web: progress kept'].join('\n');
    await page.eval(`window.tiptoe.writeFile('/tmp/again.tts', ${JSON.stringify(again)}); window.tiptoe.start(['--script', '/tmp/again.tts']); true`);
    await page.waitFor('window.tiptoe.lines.some((l) => l.includes("web: progress kept") || l.includes("expected"))', 'the saved value', 60);
    const lines = await gameLines(page);
    if (!lines.some((l) => l.includes('web: progress kept'))) throw new Error(lines.slice(-5).join(' | '));
  });

  const wasm = fs.statSync(path.join(siteDir, 'tiptoe.wasm')).size;
  const data = fs.statSync(path.join(siteDir, 'tiptoe.data')).size;
  console.log(`web build: wasm ${(wasm / 1e6).toFixed(2)} MB, data ${(data / 1e6).toFixed(2)} MB; ` +
    `content loaded ${(timings.ready / 1000).toFixed(2)} s after the page began, splash on screen at ${(timings.splash / 1000).toFixed(2)} s`);
  const failed = results.filter((r) => !r[1]).length;
  console.log(`${results.length - failed} passed, ${failed} failed`);
  cleanUp();
  process.exit(failed ? 1 : 0);
}

main().catch((e) => { console.error(e); cleanUp(); process.exit(1); });
