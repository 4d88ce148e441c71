// Helpers for the checkout end-to-end tests: backend calls made through the
// app's own HTTP command (it trusts the test CA), register opening, and the
// payment form's page object.
import assert from "node:assert/strict";
import { By, Key, until } from "selenium-webdriver";

/** One call to the backend; resolves to { status, body } with the body parsed. */
export async function backendCall(app, backend, method, path, { body, headers = {} } = {}) {
  const reply = await app.invoke("api_request", {
    request: {
      url: `${backend.url}${path}`,
      method,
      headers,
      body: body === undefined ? null : body,
    },
  });
  assert.equal(reply.ok, true, reply.error);
  const text = reply.value.body;
  return { status: reply.value.status, body: text ? JSON.parse(text) : null };
}

/** Opens the cashier's register through the API, with a session of its own. */
export async function openRegister(app, backend, { username, password }) {
  const login = await backendCall(app, backend, "POST", "/go-api/auth/login", {
    headers: {
      "Content-Type": "application/x-www-form-urlencoded",
      "X-App-Secret": "rvl-desk-01",
      "X-Device-ID": "e2e-setup",
    },
    body: new URLSearchParams({
      username,
      password,
      app_secret: "rvl-desk-01",
      device_id: "e2e-setup",
    }).toString(),
  });
  assert.equal(login.status, 200, JSON.stringify(login.body));
  const access = login.body.data.access_token;
  const opened = await backendCall(app, backend, "POST", "/go-api/pos/register/open", {
    headers: {
      "Content-Type": "application/x-www-form-urlencoded",
      Authorization: `Bearer ${access}`,
      "Idempotency-Key": `desktop-register-open-e2e-${Date.now()}`,
    },
    body: "cash_in_hand=100000&opening_cash=100000&note=E2E",
  });
  // A register left open by an earlier step of the test is as good as a new one.
  const alreadyOpen = opened.status === 422 && opened.body?.error === "register_already_open";
  assert.ok(opened.status === 200 || alreadyOpen, JSON.stringify(opened.body));
}

/** POSTs to /go-api/pos/sales received so far, newest last. */
export async function saleRequests(app, backend) {
  const { body } = await backendCall(
    app,
    backend,
    "GET",
    "/__test/requests?path=/go-api/pos/sales&method=POST&limit=1000",
  );
  return body.requests;
}

export async function storedSales(app, backend, key) {
  const { body } = await backendCall(
    app,
    backend,
    "GET",
    `/__test/sales?idempotency_key=${encodeURIComponent(key)}`,
  );
  return body.sales;
}

const SUBMIT = 'button[name="submit-payment"]';
const AMOUNT = 'input[name="payment-amount"]';

/** The payment form of a checkout (F10), read and worked as the cashier does. */
export class PaymentForm {
  constructor(driver) {
    this.driver = driver;
  }

  async isOpen() {
    return (await this.driver.findElements(By.css('[data-testid="payment-form"]'))).length > 0;
  }

  async waitOpen(open = true, timeout = 20000) {
    await this.driver.wait(async () => (await this.isOpen()) === open, timeout);
  }

  /** F10 from the scan field, where the cashier's keys go between actions; waits for the form. */
  async open(timeout = 20000) {
    await this.driver.executeScript(
      "document.querySelector('input[name=\"product-search\"]').focus();",
    );
    await this.driver.actions().sendKeys(Key.F10).perform();
    await this.waitOpen(true, timeout);
  }

  /** "Simpan" can be pressed: the form is open and nothing is pending or missing. */
  async submitEnabled() {
    return this.driver.executeScript(
      `const b = document.querySelector('${SUBMIT}'); return !!b && !b.disabled;`,
    );
  }

  /** Waits until the form can be submitted (after an answer, a check or a failed attempt). */
  async waitReady(timeout = 20000) {
    await this.driver.wait(() => this.submitEnabled(), timeout);
  }

  /** Puts the caret in an amount field, where Ctrl+Enter submits from. */
  async focusAmount(index = 0) {
    await this.driver.executeScript(
      `document.querySelectorAll('${AMOUNT}')[arguments[0]].focus();`,
      index,
    );
  }

  /** Ctrl+Enter from the first amount field, as the cashier submits. */
  async submit() {
    await this.focusAmount();
    await this.chord(Key.CONTROL, Key.ENTER);
  }

  async text(testId) {
    const element = await this.driver.wait(
      until.elementLocated(By.css(`[data-testid="${testId}"]`)),
      5000,
    );
    return element.getText();
  }

  /** The total to pay, in rupiah. */
  async total() {
    return rupiahDigits(await this.text("payment-total"));
  }

  /** The label beside the balance: what is still owed, or the change. */
  async balanceLabel() {
    return this.driver.executeScript(
      "return document.querySelector('[data-testid=\"payment-balance\"]').previousElementSibling.textContent;",
    );
  }

  async amount(index = 0) {
    const fields = await this.driver.findElements(By.css(AMOUNT));
    return fields[index].getAttribute("value");
  }

  /** Types over the amount of payment row `index` and waits until the field shows it. */
  async typeAmount(index, digits, timeout = 5000) {
    const fields = await this.driver.findElements(By.css(AMOUNT));
    await fields[index].click();
    await this.chord(Key.CONTROL, "a");
    await fields[index].sendKeys(Key.BACK_SPACE, digits);
    await this.driver.wait(
      async () => rupiahDigits(await this.amount(index)) === Number(digits),
      timeout,
    );
  }

  async rowCount() {
    return (await this.driver.findElements(By.css('[data-testid="payment-row"]'))).length;
  }

  /** Alt+A: another payment row, once it is on show. */
  async addRow(timeout = 5000) {
    const rows = await this.rowCount();
    await this.chord(Key.ALT, "a");
    await this.driver.wait(async () => (await this.rowCount()) === rows + 1, timeout);
  }

  /** The transfer check's button label: "Cek Mutasi", "Mutasi Ditemukan", … */
  async mutationButton() {
    return this.driver.findElement(By.css('button[name="mutation-check"]')).getText();
  }

  /** Clicks the transfer check and waits until it found the transfer. */
  async checkTransfer(timeout = 10000) {
    await this.driver.findElement(By.css('button[name="mutation-check"]')).click();
    await this.driver.wait(
      async () => (await this.mutationButton()) === "Mutasi Ditemukan",
      timeout,
    );
  }

  /** Types the sender's name, then checks the transfer. */
  async checkTransferFrom(sender, timeout = 10000) {
    await this.driver.findElement(By.css('input[name="mutation-sender"]')).sendKeys(sender);
    await this.checkTransfer(timeout);
  }

  /** Attaches a proof image, as the file picker would hand it over. */
  async attachProof(fileName, bytes, type = "image/png") {
    await this.driver.executeScript(
      `const [base64, name, type] = arguments;
       const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
       const input = document.querySelector('input[name="payment-proof"]');
       const transfer = new DataTransfer();
       transfer.items.add(new File([bytes], name, { type }));
       input.files = transfer.files;
       input.dispatchEvent(new Event("change", { bubbles: true }));`,
      Buffer.from(bytes).toString("base64"),
      fileName,
      type,
    );
  }

  async chord(modifier, ...keys) {
    let actions = this.driver.actions().keyDown(modifier);
    for (const key of keys) actions = actions.sendKeys(key);
    await actions.keyUp(modifier).perform();
  }
}

export function rupiahDigits(text) {
  return Number(String(text).replace(/\D/g, ""));
}
