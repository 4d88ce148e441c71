import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { createServer } from "node:https";
import { join } from "node:path";
import { certificateDir } from "./frame-support.mjs";
import { environmentOf, processes, repoRoot, startApp } from "./harness.mjs";

describe("the packaged client in the real window", () => {
  let app;
  before(async () => {
    // The user asks for the DMA-BUF renderer; the app must override it.
    app = await startApp({ env: { WEBKIT_DISABLE_DMABUF_RENDERER: "0" } });
  });
  after(async () => app?.stop());

  it("loads the page from the packaged origin", async () => {
    const page = await app.driver.executeScript(`return {
      title: document.title, lang: document.documentElement.lang,
      roots: document.querySelectorAll('#root').length,
      origin: location.origin, secure: window.isSecureContext,
      moduleScript: !!document.querySelector('script[type=module]'),
      stylesheet: document.styleSheets.length };`);
    assert.equal(page.title, "Ruvel POS");
    assert.equal(page.lang, "id");
    assert.equal(page.roots, 1);
    assert.equal(page.origin, "ruvel-app://pos");
    assert.equal(page.secure, true);
    assert.equal(page.moduleScript, true);
    assert.ok(page.stylesheet >= 1);
  });

  it("is a secure context: randomUUID, localStorage and module imports work", async () => {
    const result = await app.driver.executeAsyncScript(`const done = arguments[0];
      (async () => {
        const uuid = crypto.randomUUID();
        localStorage.setItem('ruvel-e2e', uuid);
        const decoder = await import('/barcode-decoder.js');
        done({ uuid, stored: localStorage.getItem('ruvel-e2e'), decoder: typeof decoder });
      })().catch((e) => done({ error: String(e) }));`);
    assert.equal(result.error, undefined);
    assert.match(
      result.uuid,
      /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/,
    );
    assert.equal(result.stored, result.uuid);
    assert.equal(result.decoder, "object");
  });

  it("blocks every network origin by its content policy", async () => {
    const result = await app.driver.executeAsyncScript(`const done = arguments[0];
      const violations = [];
      document.addEventListener('securitypolicyviolation', (e) => violations.push(e.violatedDirective));
      const header = fetch('/index.html').then((r) => r.headers.get('content-security-policy'));
      Promise.allSettled([fetch('https://127.0.0.1:9/x'), fetch('http://example.invalid/')])
        .then(async (outcomes) => {
          await new Promise((r) => setTimeout(r, 200));
          done({ outcomes: outcomes.map((o) => o.status), violations, header: await header });
        });`);
    assert.deepEqual(result.outcomes, ["rejected", "rejected"]);
    assert.ok(result.violations.length >= 2, JSON.stringify(result.violations));
    assert.ok(result.violations.every((d) => d.startsWith("connect-src")));
    assert.match(result.header, /^default-src 'self'; connect-src 'self'; img-src 'self' data:;/);
  });

  it("answers main-thread commands through the bridge", async () => {
    const printers = await app.invoke("list_printers", {});
    assert.equal(printers.ok, true, printers.error);
    assert.ok(Array.isArray(printers.value));
    const updates = await app.invoke("automatic_updates_supported", {});
    assert.deepEqual(updates, { ok: true, value: false });
  });

  // Each answer takes 1 s: run one after the other the pair would need 2 s.
  it("runs task commands off the main thread, overlapping", async () => {
    const caDir = certificateDir();
    execFileSync(join(repoRoot, "tools", "test-ca.sh"), [caDir], { stdio: "ignore" });
    let inFlight = 0;
    let mostInFlight = 0;
    const server = createServer(
      {
        key: readFileSync(join(caDir, "server.key")),
        cert: readFileSync(join(caDir, "server.crt")),
      },
      (req, res) => {
        inFlight += 1;
        mostInFlight = Math.max(mostInFlight, inFlight);
        setTimeout(() => {
          inFlight -= 1;
          res.writeHead(200, { "Content-Type": "text/plain" }).end(req.url);
        }, 1000);
      },
    );
    await new Promise((done) => server.listen(0, "127.0.0.1", done));
    try {
      const base = `https://127.0.0.1:${server.address().port}`;
      const result = await app.driver.executeAsyncScript(
        `const [base, done] = arguments;
        const call = (path) => window.ruvelHost.invoke('api_request',
          { request: { url: base + path, method: 'GET', headers: {} } });
        const started = performance.now();
        Promise.allSettled([call('/a'), call('/b')]).then((all) => done({
          elapsed: performance.now() - started,
          outcomes: all.map((o) => o.status === 'fulfilled' ? o.value : String(o.reason)) }));`,
        base,
      );
      assert.deepEqual(result.outcomes, [
        { status: 200, body: "/a" },
        { status: 200, body: "/b" },
      ]);
      assert.equal(mostInFlight, 2, "both requests reached the server before either was answered");
      assert.ok(result.elapsed < 1800, `both settled after ${Math.round(result.elapsed)} ms`);
    } finally {
      server.close();
    }
  });

  it("rejects unknown names and bad arguments with a text", async () => {
    const unknown = await app.invoke("API_REQUEST", {});
    assert.equal(unknown.ok, false);
    assert.match(unknown.error, /API_REQUEST/);
    const bad = await app.invoke("api_request", { request: { url: "https://x", method: "GET" } });
    assert.equal(bad.ok, false);
    assert.match(bad.error, /api_request/);
    assert.match(bad.error, /headers/);
    const refused = await app.invoke("process:exit", {});
    assert.equal(refused.ok, false);
    assert.match(refused.error, /tidak diizinkan/);
  });

  it("serves SQL, version and window facilities", async () => {
    const db = "sqlite:e2e.db";
    assert.deepEqual(await app.invoke("sql:load", { db }), { ok: true, value: db });
    const created = await app.invoke("sql:execute", {
      db,
      query: "CREATE TABLE IF NOT EXISTS t (k TEXT PRIMARY KEY, n INTEGER)",
      values: [],
    });
    assert.equal(created.ok, true, created.error);
    const inserted = await app.invoke("sql:execute", {
      db,
      query: "INSERT INTO t (k, n) VALUES ($1, $2)",
      values: ["a", 7],
    });
    assert.equal(inserted.value.rowsAffected, 1);
    const rows = await app.invoke("sql:select", { db, query: "SELECT * FROM t", values: [] });
    assert.deepEqual(rows.value, [{ k: "a", n: 7 }]);
    const broken = await app.invoke("sql:select", { db, query: "SELECT * FROM nope", values: [] });
    assert.deepEqual(broken, { ok: false, isError: true, error: "no such table: nope" });

    assert.deepEqual(await app.invoke("app:version", {}), { ok: true, value: "0.1.21" });
    const size = await app.invoke("window:inner_size", {});
    assert.equal(size.ok, true);
    assert.ok(size.value.width >= 520 && size.value.height >= 640, JSON.stringify(size.value));
    const scale = await app.invoke("window:scale_factor", {});
    assert.equal(scale.value, 1);
  });

  it("starts the web view with the DMA-BUF renderer off whatever the user set", async () => {
    const all = processes();
    // The driver launched this app: it is the driver's child.
    const appProcess = all.find(
      (p) => p.ppid === app.driverPid && p.cmdline[0]?.endsWith("ruvel-pos-desktop"),
    );
    assert.ok(appProcess, "app process not found");
    const children = all.filter(
      (p) => p.ppid === appProcess.pid && /WebKitWebProcess/.test(p.cmdline[0]),
    );
    assert.ok(children.length >= 1, "no web process");
    for (const child of children) {
      assert.equal(environmentOf(child.pid).WEBKIT_DISABLE_DMABUF_RENDERER, "1");
    }
    assert.equal(environmentOf(appProcess.pid).WEBKIT_DISABLE_DMABUF_RENDERER, "0");
  });
});
