// Page objects of the sales panel, the sale detail and the later-payment dialog,
// the backend reads their tests check against, and the start both files share.
import { By, Key, until } from "selenium-webdriver";
import { backendCall, rupiahDigits } from "./checkout-support.mjs";
import { CashierScreen, startBackend, waitForWindowToFit } from "./frame-support.mjs";
import { startSignedIn } from "./fresh-sign-in.mjs";

const css = (selector) => By.css(selector);

/** Local calendar date shifted by days, YYYY-MM-DD. */
export function localDate(days = 0) {
  const date = new Date();
  date.setDate(date.getDate() + days);
  const pad = (n) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/** Requests the backend received on paths starting with `path`, oldest first. */
export async function requestsTo(app, backend, path, method = "") {
  const query = `path=${encodeURIComponent(`${path}*`)}&limit=1000${method ? `&method=${method}` : ""}`;
  const { body } = await backendCall(app, backend, "GET", `/__test/requests?${query}`);
  return body.requests;
}

/** An access token of an API session of its own on `device`, beside the window's. */
export async function apiToken(app, backend, device) {
  const login = await backendCall(app, backend, "POST", "/go-api/auth/login", {
    headers: {
      "Content-Type": "application/x-www-form-urlencoded",
      "X-App-Secret": "rvl-desk-01",
      "X-Device-ID": device,
    },
    body: `username=kasir&password=kasir123&app_secret=rvl-desk-01&device_id=${device}`,
  });
  return login.body.data.access_token;
}

/** A sale's detail through the API with a session of its own. */
export async function saleDetailOf(app, backend, saleId) {
  const access = await apiToken(app, backend, "e2e-history");
  const { body } = await backendCall(app, backend, "GET", `/go-api/sales/${saleId}/detail`, {
    headers: { Authorization: `Bearer ${access}` },
  });
  return body.data;
}

/**
 * A fresh demo backend and the app signed in to it (a screenshot `name` when the
 * cashier screen does not come), with the sales panel, the cashier screen and
 * `api(path)`, a GET with an API session of `device`. `stop()` ends app and backend.
 */
export async function startHistorySession(name, device) {
  const shop = await startBackend();
  let app;
  try {
    app = await startSignedIn(shop, name);
    const access = await apiToken(app, shop, device);
    const api = async (path) =>
      (
        await backendCall(app, shop, "GET", path, {
          headers: { Authorization: `Bearer ${access}` },
        })
      ).body;
    const stop = async () => {
      await app.stop();
      await shop.stop();
    };
    const panel = new SalesPanel(app.driver);
    return { shop, app, api, panel, cashier: new CashierScreen(app.driver), stop };
  } catch (error) {
    await app?.stop();
    await shop.stop();
    throw error;
  }
}

export class SalesPanel {
  constructor(driver) {
    this.driver = driver;
  }

  async toggle() {
    await this.driver.executeScript(
      "document.querySelector('input[name=\"product-search\"]').focus();",
    );
    await this.driver.actions().sendKeys(Key.F4).perform();
  }

  async isOpen() {
    return (await this.driver.findElements(css('[data-testid="sales-panel"]'))).length > 0;
  }

  async waitOpen(open = true, timeout = 15000) {
    await this.driver.wait(async () => (await this.isOpen()) === open, timeout);
    await waitForWindowToFit(this.driver);
  }

  /** Opens the panel with F4 unless it is on show already. */
  async show() {
    if (await this.isOpen()) return;
    await this.toggle();
    await this.waitOpen();
  }

  /** Applies `search` (and a first day, if given) with Terapkan until sale `saleId` is listed. */
  async applyUntilListed(saleId, search, { startDate, what = `sale ${saleId}` } = {}) {
    if (startDate) await this.setDate("sales-start-date", startDate);
    await this.search(search);
    await this.clickButton("Terapkan");
    await this.waitForRows((ids) => ids.includes(String(saleId)), what);
  }

  /** Clicks `part` of sale `saleId`'s row: its main part opens the detail. */
  async clickRow(saleId, part = ".sale-row-main") {
    await this.driver.findElement(css(`.sale-row[data-sale-id="${saleId}"] ${part}`)).click();
  }

  /** Sale ids of the rows on show, in order. */
  async rowIds() {
    return this.driver.executeScript(
      "return [...document.querySelectorAll('.sale-row')].map((row) => row.dataset.saleId);",
    );
  }

  async waitForRows(check, what, timeout = 20000) {
    let last = [];
    await this.driver
      .wait(async () => check((last = await this.rowIds())), timeout)
      .catch((error) => {
        throw new Error(`${what}: rows ${JSON.stringify(last)} (${error.message})`);
      });
    return last;
  }

  async loading() {
    return this.driver.executeScript(
      "const b = document.querySelector('.sales-more'); return !!b && b.disabled;",
    );
  }

  async hasMore() {
    return (await this.driver.findElements(css(".sales-more"))).length > 0;
  }

  async search(text) {
    await this.setInput("sales-search", text);
    await this.driver.executeScript(
      "document.querySelector('input[name=\"sales-search\"]').focus();",
    );
  }

  /** Sets a field's value as typing would, so the page's own change handler runs. */
  async setInput(name, value) {
    await this.driver.executeScript(
      `const input = document.querySelector('input[name="' + arguments[0] + '"]');
       const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
       setter.call(input, arguments[1]);
       input.dispatchEvent(new Event('input', { bubbles: true }));`,
      name,
      value,
    );
  }

  async setDate(name, value) {
    await this.setInput(name, value);
  }

  async clickButton(text) {
    const button = await this.driver.findElement(
      By.xpath(`//*[@data-testid="sales-panel"]//button[normalize-space()="${text}"]`),
    );
    await button.click();
  }

  async waitForDialog(testId, open = true, timeout = 15000) {
    await this.driver.wait(async () => {
      const found = await this.driver.findElements(css(`[data-testid="${testId}"]`));
      return found.length > 0 === open;
    }, timeout);
  }

  /** The detail dialog's text once loaded. */
  async detailText() {
    await this.waitForDialog("sale-detail");
    await this.driver.wait(
      async () =>
        !(await this.driver.findElement(css('[data-testid="sale-detail"]')).getText()).includes(
          "Memuat detail",
        ),
      15000,
    );
    return this.driver.findElement(css('[data-testid="sale-detail"]')).getText();
  }

  async chord(...keys) {
    const actions = this.driver.actions();
    for (const key of keys.slice(0, -1)) actions.keyDown(key);
    actions.sendKeys(keys.at(-1));
    for (const key of keys.slice(0, -1).reverse()) actions.keyUp(key);
    await actions.perform();
  }
}

const LATER = '[data-testid="later-payment"]';
const LATER_AMOUNT = 'input[name="later-amount"]';

/** The later-payment dialog of a sale (Ctrl+B in its detail, or its row's amount). */
export class LaterPaymentDialog {
  constructor(driver) {
    this.driver = driver;
  }

  async isOpen() {
    return (await this.driver.findElements(css(LATER))).length > 0;
  }

  async waitOpen(open = true, timeout = 15000) {
    await this.driver.wait(async () => (await this.isOpen()) === open, timeout);
  }

  /** Waits until the dialog has its amount field: the sale and the customer's debt are read. */
  async waitReady(timeout = 15000) {
    await this.waitOpen(true, timeout);
    await this.driver.wait(
      async () => (await this.driver.findElements(css(LATER_AMOUNT))).length > 0,
      timeout,
    );
  }

  async text() {
    return this.driver.findElement(css(LATER)).getText();
  }

  async amount() {
    return this.driver.findElement(css(LATER_AMOUNT)).getAttribute("value");
  }

  /** The amount while its field has the focus, else "". */
  async focusedAmount() {
    return this.driver.executeScript(
      `const f = document.querySelector('${LATER_AMOUNT}'); return f === document.activeElement ? f.value : '';`,
    );
  }

  /** Replaces the amount by typing, as the cashier does with the field focused. */
  async typeAmount(value, timeout = 5000) {
    await this.driver.executeScript(
      `const f = document.querySelector('${LATER_AMOUNT}'); f.focus(); f.select();`,
    );
    await this.driver.actions().sendKeys(Key.BACK_SPACE, String(value)).perform();
    await this.driver.wait(
      async () => rupiahDigits(await this.amount()) === Number(value),
      timeout,
    );
  }

  /** Enter in the amount field, as the cashier saves. */
  async submit() {
    await this.driver.executeScript(`document.querySelector('${LATER_AMOUNT}').focus();`);
    await this.driver.actions().sendKeys(Key.ENTER).perform();
  }

  /** Waits until a save is no longer under way (its button left "Menyimpan…"). */
  async waitSettled(timeout = 30000) {
    await this.driver.wait(
      async () =>
        (await this.driver.findElement(css(`${LATER} button.primary`)).getText()) !== "Menyimpan…",
      timeout,
    );
  }
}

export { until };
