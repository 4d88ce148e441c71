// Selling through an outage, as the end-to-end tests and the delivery benchmark drive it:
// the mode's checkbox, the status pill, a cash sale from a scan, the text receipts the
// emulator kept, and the till's queue as it lies in the app's database file.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { appBinary, processes, reloadPage, waitFor } from "./harness.mjs";
import { saveScreenshot } from "./frame-support.mjs";

export const OFFLINE_CHECKBOX = "Tetap berjualan saat server tidak terjangkau";
export const OFFLINE_MODE_KEY = "ruvel-offline-mode";
export const SALES_PATH = "/go-api/pos/sales";

const databaseFile = join(process.env.XDG_CONFIG_HOME ?? "", "id.ruvel.PosDesktop", "ruvel-pos.db");

/** The file as a new process reads it; the running app may hold its write lock a moment. */
function sqlite(query) {
  return execFileSync("sqlite3", ["-cmd", ".timeout 10000", "-json", databaseFile, query], {
    encoding: "utf8",
  }).trim();
}

/**
 * The sales sold offline as the till keeps them, in order of taking: { id, provisional,
 * key, state, message, form } ([] while the app has never made the queue).
 */
export function queuedOnDisk() {
  const tables = JSON.parse(
    sqlite("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'pos_offline_sales'") ||
      "[]",
  );
  if (tables.length === 0) return [];
  const rows = JSON.parse(
    sqlite(
      `SELECT id, provisional_no, idempotency_key, state, message, form_json
       FROM pos_offline_sales ORDER BY id`,
    ) || "[]",
  );
  return rows.map((row) => ({
    id: row.id,
    provisional: row.provisional_no,
    key: row.idempotency_key,
    state: row.state,
    message: row.message,
    form: Object.fromEntries(JSON.parse(row.form_json)),
  }));
}

/** Kills the app under `app` at once, as a power cut would, and lets its driver go. */
export async function killApp(app) {
  const [target] = processes().filter(
    (each) => each.ppid === app.driverPid && each.cmdline[0] === appBinary,
  );
  assert.ok(target, "the app's process");
  process.kill(target.pid, "SIGKILL");
  await waitFor(() => !processes().some((each) => each.pid === target.pid), 10000, "the app gone");
  app.detach();
}

/** Closes the toast on show, which may lie over the panel's buttons. */
export async function dismissToast(driver) {
  await driver.executeScript("document.querySelector('[data-testid=\"toast\"] button')?.click();");
}

/**
 * Ticks the mode's checkbox in the settings panel. Answers false when the panel has no
 * such checkbox: the mode is then set in local storage, as the checkbox keeps it, and
 * the page started again, so the rest of a run can go on.
 */
export async function turnOfflineModeOn(driver, cashier) {
  await dismissToast(driver);
  await cashier.openSettings();
  const label = await driver.executeScript(
    `const panel = document.querySelector('[data-testid="settings-panel"]');
     return [...panel.querySelectorAll('label')]
       .find((label) => label.textContent.trim().includes(arguments[0])) ?? null;`,
    OFFLINE_CHECKBOX,
  );
  if (label) {
    const ticked = () =>
      driver.executeScript(
        "const box = arguments[0].control ?? arguments[0].querySelector('input'); return !!box?.checked;",
        label,
      );
    if (!(await ticked())) await label.click();
    await driver.wait(ticked, 5000, "the checkbox ticked");
    await driver.wait(
      async () =>
        (await driver.executeScript(
          "return localStorage.getItem(arguments[0]);",
          OFFLINE_MODE_KEY,
        )) === "1",
      5000,
      `"${OFFLINE_MODE_KEY}" kept as "1"`,
    );
    await dismissToast(driver);
    await cashier.closePanel();
    return true;
  }
  await dismissToast(driver);
  await cashier.closePanel();
  await reloadPage(driver, "localStorage.setItem(arguments[0], '1')", OFFLINE_MODE_KEY);
  await cashier.waitUntilShown(60000);
  return false;
}

/** Waits until the status pill's text passes `check`; the failure names what it showed. */
export async function waitForPill(cashier, check, what, timeout = 30000) {
  let shown = "";
  await waitFor(
    async () => {
      shown = await cashier.status().catch(() => "");
      return check(shown);
    },
    timeout,
    what,
  ).catch(() => {
    throw new Error(`the status pill never showed ${what} (it shows "${shown}")`);
  });
  return shown;
}

/** Scans one piece and pays its total in cash, as pre-filled; throws with the toast shown. */
export async function sellForCash({ driver, cart, form, cashier }, barcode, name) {
  await cart.scan(barcode);
  await cart
    .waitForRows((rows) => rows.length === 1, `the line of ${barcode}`, 20000)
    .catch(async (error) => {
      await saveScreenshot(driver, `${name}-scan`);
      throw new Error(`${error.message}; toast: "${await cashier.toastNow()}"`);
    });
  await form.open();
  await form.waitReady();
  await form.submit();
  await form.waitOpen(false, 30000).catch(async () => {
    await saveScreenshot(driver, `${name}-pay`);
    throw new Error(`the payment form stayed open; toast: "${await cashier.toastNow()}"`);
  });
  await cart.waitForRows((rows) => rows.length === 0, "an empty cart", 20000);
}

/** A text receipt job as printed lines: its ESC and GS commands taken out. */
export function jobText(job) {
  // eslint-disable-next-line no-control-regex
  return job.toString("latin1").replace(/\x1b[@]|\x1b[RtEa].|\x1dV./gs, "");
}
