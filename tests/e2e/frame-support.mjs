// Page objects for the sign-in and cashier screens, and the substitute shop backend.
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { By, Key, until } from "selenium-webdriver";
import { repoRoot, visibleWindowsTitled } from "./harness.mjs";

const buildDir = resolve(repoRoot, process.env.BUILD_DIR ?? "build");
export const artifactsDir = join(buildDir, "e2e-artifacts");

export function certificateDir() {
  return process.env.RUVEL_TEST_CA_DIR ?? join(repoRoot, "build", "test-ca");
}

/** Starts the demo backend on a free loopback port; resolves once it prints its URL. */
export async function startBackend() {
  const data = mkdtempSync(join(tmpdir(), "ruvel-frame-backend-"));
  const certs = certificateDir();
  // Makes sure this CA is the trusted one (a no-op when it already is).
  execFileSync(join(repoRoot, "tools", "test-ca.sh"), [certs], { stdio: "ignore" });
  const child = spawn(
    join(buildDir, "ruvel-demo-backend"),
    [
      "--port",
      "0",
      "--data",
      data,
      "--cert",
      join(certs, "server.crt"),
      "--key",
      join(certs, "server.key"),
      "--test-controls",
    ],
    { stdio: ["ignore", "pipe", "inherit"] },
  );
  const url = await new Promise((done, fail) => {
    const timer = setTimeout(() => fail(new Error("backend did not start")), 30000);
    child.once("exit", (code) => fail(new Error(`backend exited with ${code}`)));
    createInterface({ input: child.stdout }).once("line", (line) => {
      clearTimeout(timer);
      done(line.trim());
    });
  });
  return {
    url,
    async stop() {
      if (child.exitCode === null) {
        const gone = new Promise((done) => child.once("exit", done));
        child.kill("SIGTERM");
        await gone;
      }
      rmSync(data, { recursive: true, force: true });
    },
  };
}

// WebKitWebDriver's own screenshot waits for the page's next paint, and a page
// where nothing changes (no blinking caret, as on the cashier screen before a
// field has focus) never paints again; the window is captured from the X server.
export async function saveScreenshot(_driver, name) {
  mkdirSync(artifactsDir, { recursive: true });
  const [window] = visibleWindowsTitled("Ruvel POS");
  const target = join(artifactsDir, `${name}.png`);
  execFileSync("import", ["-window", window ?? "root", target]);
}

const css = (selector) => By.css(selector);

/**
 * Keeps every toast message the page shows in `window.__toasts`: a toast lives
 * a few seconds, and each message is a new element even when its text repeats.
 */
export async function recordToasts(driver) {
  await driver.executeScript(`
    window.__toasts = [];
    const seen = new WeakSet();
    new MutationObserver(() => {
      const toast = document.querySelector('[data-testid="toast"]');
      if (!toast || seen.has(toast)) return;
      seen.add(toast);
      window.__toasts.push(toast.querySelector("p").textContent);
    }).observe(document.body, { childList: true, subtree: true });`);
}

export class SignInScreen {
  constructor(driver) {
    this.driver = driver;
  }

  async waitUntilShown(timeout = 20000) {
    await this.driver.wait(until.elementLocated(css("form.signin-form")), timeout);
    return this;
  }

  field(name) {
    return this.driver.findElement(css(`input[name="${name}"]`));
  }

  async value(name) {
    return this.driver.executeScript(
      `return document.querySelector('input[name="${name}"]').value;`,
    );
  }

  // The remembered password arrives from the credential store after the form shows.
  async filledValue(name, timeout = 5000) {
    await this.driver
      .wait(async () => (await this.value(name)) !== "", timeout)
      .catch(() => undefined);
    return this.value(name);
  }

  async remembered() {
    return this.driver.executeScript(
      "return document.querySelector('input[name=\"remember\"]').checked;",
    );
  }

  async replace(name, text) {
    const input = await this.field(name);
    await input.clear();
    // React keeps its own value: clear through key presses as well.
    await this.driver.executeScript(
      `const input = arguments[0];
       const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
       setter.call(input, '');
       input.dispatchEvent(new Event('input', { bubbles: true }));`,
      input,
    );
    await input.sendKeys(text);
  }

  async signIn({ host, username, password, remember }) {
    await this.replace("host", host);
    await this.replace("username", username);
    await this.replace("password", password);
    if ((await this.remembered()) !== remember) await (await this.field("remember")).click();
    await this.driver.findElement(css("form.signin-form button[type=submit]")).click();
  }
}

export class CashierScreen {
  constructor(driver) {
    this.driver = driver;
  }

  async waitUntilShown(timeout = 20000) {
    await this.driver.wait(until.elementLocated(css('[data-testid="cashier-screen"]')), timeout);
    return this;
  }

  async status() {
    return (await this.driver.findElement(css('[data-testid="status-pill"]'))).getText();
  }

  async waitForStatus(word, timeout = 20000) {
    await this.driver.wait(async () => (await this.status().catch(() => "")) === word, timeout);
  }

  /** Makes the app check the connection now, as when the network comes back. */
  async recheckConnection() {
    await this.driver.executeScript("window.dispatchEvent(new Event('online'));");
  }

  button(title) {
    return this.driver.findElement(css(`button[title="${title}"]`));
  }

  async toastText(timeout = 10000) {
    const toast = await this.driver.wait(
      until.elementLocated(css('[data-testid="toast"]')),
      timeout,
    );
    return toast.getText();
  }

  /** The toast's text now ("" without one), read in the page: it is replaced as messages change. */
  async toastNow() {
    return this.driver.executeScript(
      "return document.querySelector('[data-testid=\"toast\"]')?.textContent ?? '';",
    );
  }

  async waitForToast(text, timeout = 10000) {
    await this.driver
      .wait(async () => (await this.toastNow()).includes(text), timeout)
      .catch(async (error) => {
        throw new Error(`no toast "${text}" (shown: "${await this.toastNow()}"): ${error.message}`);
      });
  }

  async signOut() {
    await this.button("Logout").click();
    await this.driver.wait(until.elementLocated(css('[data-testid="logout-dialog"]')), 5000);
    await this.driver.findElement(css('[data-testid="logout-dialog"] button.danger')).click();
  }

  async reauthenticate(password) {
    const dialog = await this.driver.wait(
      until.elementLocated(css('[data-testid="reauth-dialog"]')),
      20000,
    );
    await dialog.findElement(css('input[name="reauth-password"]')).sendKeys(password, Key.ENTER);
    await this.driver
      .wait(async () => {
        const open = await this.driver.findElements(css('[data-testid="reauth-dialog"]'));
        return open.length === 0;
      }, 20000)
      .catch(async (error) => {
        await saveScreenshot(this.driver, "reauth-failure");
        throw error;
      });
  }

  async openSettings() {
    await this.button("Pengaturan POS · F12").click();
    await this.driver.wait(until.elementLocated(css('[data-testid="settings-panel"]')), 5000);
    await waitForWindowToFit(this.driver);
  }

  /**
   * Picks an option of a named select once it is listed (lists such as the
   * printers load after the panel opens), as a change of the cashier's would,
   * and waits until the select holds it.
   */
  async chooseOption(selectName, value, timeout = 10000) {
    const select = `select[name="${selectName}"]`;
    await this.driver.wait(
      until.elementLocated(css(`${select} option[value="${value}"]`)),
      timeout,
    );
    await this.driver.executeScript(
      `const select = document.querySelector(arguments[0]);
       const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set;
       setter.call(select, arguments[1]);
       select.dispatchEvent(new Event('change', { bubbles: true }));`,
      select,
      value,
    );
    await this.driver.wait(
      async () => (await this.driver.findElement(css(select)).getAttribute("value")) === value,
      5000,
    );
  }

  async closePanel() {
    await this.driver
      .findElement(css('[data-testid="settings-panel"] button[title="Tutup"]'))
      .click();
    await this.driver.wait(async () => {
      const open = await this.driver.findElements(css('[data-testid="settings-panel"]'));
      return open.length === 0;
    }, 5000);
    await waitForWindowToFit(this.driver);
  }
}

/** The window's width with no side panel, and at least with one, in logical pixels. */
const COMPACT_WIDTH = 520;
const PANEL_WIDTH = 1040;

/**
 * Waits until the window has grown or shrunk to the side panel on show: it
 * follows the page about 200 ms later, and a click aimed before that lands
 * somewhere else once the layout and the centred dialogs move.
 */
export async function waitForWindowToFit(driver) {
  await driver.wait(
    () =>
      driver.executeScript(
        `return document.querySelector('.work-area.with-panel')
           ? window.innerWidth >= ${PANEL_WIDTH}
           : window.innerWidth <= ${COMPACT_WIDTH};`,
      ),
    5000,
    "the window to fit the side panel on show",
  );
}

/** The window's width in logical pixels. */
export async function logicalWidth(app) {
  const size = await app.invoke("window:inner_size", {});
  const scale = await app.invoke("window:scale_factor", {});
  return Math.round(size.value.width / (scale.value || 1));
}
