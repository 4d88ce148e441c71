// A scripted shift (sign-in with "remember", sales, a re-authentication, sign-out), then a
// search of everything the app wrote or printed for the password and every token the
// backend saw or the credential store held: none may be found in the clear.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { Key } from "selenium-webdriver";
import { CartPage, control, demoBarcode } from "./cart-support.mjs";
import { backendCall, openRegister, PaymentForm } from "./checkout-support.mjs";
import { CashierScreen, SignInScreen, saveScreenshot, startBackend } from "./frame-support.mjs";
import { waitForListening } from "./update-support.mjs";
import {
  appBinary,
  attachApp,
  freePort,
  inspectorEnvironment,
  sleep,
  waitFor,
} from "./harness.mjs";

const kasir = { username: "kasir", password: "kasir123" };
const pieces = demoBarcode("8991", 1);

async function launch() {
  const inspector = await freePort();
  const output = [];
  const child = spawn(appBinary, ["--automation"], {
    env: { ...process.env, ...inspectorEnvironment(inspector) },
    stdio: ["ignore", "pipe", "pipe"],
  });
  child.stdout.on("data", (chunk) => output.push(chunk));
  child.stderr.on("data", (chunk) => output.push(chunk));
  await waitForListening(inspector, 60000);
  const app = await attachApp(inspector);
  return { child, app, output };
}

function filesUnder(dir) {
  const found = [];
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) found.push(...filesUnder(path));
    else if (entry.isFile()) found.push(path);
  }
  return found;
}

/** Where a secret appears: each text as UTF-8 and as UTF-16 (WebKit keeps some stores so). */
function findings(secrets, sources) {
  const found = [];
  for (const { name, bytes } of sources) {
    for (const { label, value } of secrets) {
      for (const encoding of ["utf8", "utf16le"]) {
        if (bytes.includes(Buffer.from(value, encoding))) found.push(`${label} in ${name}`);
      }
    }
  }
  return found;
}

/** Runs one step of the shift; a failure names the step and keeps a screenshot. */
async function step(app, name, run) {
  try {
    return await run();
  } catch (error) {
    await saveScreenshot(app.driver, `secrets-${name.replace(/\W+/g, "-")}`).catch(() => undefined);
    throw new Error(`${name}: ${error.message}`, { cause: error });
  }
}

describe("secrets after a whole shift", () => {
  let shop;
  let launched;
  before(async () => {
    shop = await startBackend();
    launched = await launch();
  });
  after(async () => {
    await launched?.app.stop().catch(() => undefined);
    if (launched && launched.child.exitCode === null) launched.child.kill("SIGKILL");
    await shop?.stop();
  });

  it("leaves no password or token in anything the app wrote or printed", async () => {
    const { app, child, output } = launched;
    await openRegister(app, shop, kasir);
    await control(app, shop, "/__test/stock", { product_id: 1, warehouse_id: 1, quantity: 1000 });
    const screen = await step(app, "sign in", async () => {
      const signIn = await new SignInScreen(app.driver).waitUntilShown();
      await signIn.signIn({ host: shop.url, ...kasir, remember: true });
      return new CashierScreen(app.driver).waitUntilShown(60000);
    });
    const cart = new CartPage(app.driver);
    const form = new PaymentForm(app.driver);

    const sell = async ({ scan = true } = {}) => {
      if (scan) await cart.scan(pieces);
      await cart.waitForRows((rows) => rows.length === 1, "one line", 20000);
      await cart.focusSearch();
      await cart.press(Key.F10);
      await form.waitOpen();
      await form.chord(Key.CONTROL, Key.ENTER);
      await form.waitOpen(false, 30000);
      await cart.waitForRows((rows) => rows.length === 0, "an empty cart", 30000);
    };
    await step(app, "first sale", sell);
    // The session ends on the backend: the next call needs the password again.
    await control(app, shop, "/__test/sessions/revoke", { username: "kasir" });
    await step(app, "re-authentication", async () => {
      await cart.scan(pieces);
      await screen.reauthenticate(kasir.password);
    });
    // The scan that met the expired session lands once the cashier is back.
    await step(app, "second sale", () => sell({ scan: false }));
    // The long-lived token held now lives only in the credential store.
    const stored = await app.invoke("secure_get", { account: "session" });
    assert.equal(stored.ok, true, stored.error);
    const held = JSON.stringify(stored.value ?? "");
    await screen.signOut();
    await new SignInScreen(app.driver).waitUntilShown();
    await sleep(1000);

    const seen = await backendCall(app, shop, "GET", "/__test/requests?limit=5000");
    await app.stop();
    if (child.exitCode === null) child.kill("SIGTERM");
    await waitFor(() => child.exitCode !== null || child.signalCode !== null, 20000, "exit");

    const tokens = new Set();
    for (const request of seen.body.requests) {
      for (const [name, value] of Object.entries(request.headers ?? {})) {
        const bearer = /^bearer\s+(\S+)$/i.exec(String(value));
        if (/authorization/i.test(name) && bearer) tokens.add(bearer[1]);
      }
    }
    for (const match of held.matchAll(/[A-Za-z0-9_-]{20,}(?:\.[A-Za-z0-9_-]+){0,2}/g)) {
      tokens.add(match[0]);
    }
    assert.ok(tokens.size >= 3, `too few tokens to look for: ${tokens.size}`);
    const secrets = [
      { label: "the password", value: kasir.password },
      ...[...tokens].map((value, index) => ({ label: `token ${index + 1}`, value })),
    ];

    const home = process.env.HOME;
    const sources = [{ name: "the app's output", bytes: Buffer.concat(output) }];
    for (const path of filesUnder(home)) {
      if (statSync(path).size > 200 * 1024 * 1024) continue;
      sources.push({ name: path.slice(home.length + 1), bytes: readFileSync(path) });
    }
    assert.ok(sources.length > 5, "nothing was written");
    assert.deepEqual(findings(secrets, sources), []);
  });
});
