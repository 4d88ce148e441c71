// Helpers for the checkout end-to-end tests: backend calls made through the
// app's own HTTP command (it trusts the test CA), register opening, and the
// payment form read from the page.
import assert from "node:assert/strict";
import { until, By } from "selenium-webdriver";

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

export class PaymentForm {
  constructor(driver) {
    this.driver = driver;
  }

  async waitOpen(open = true, timeout = 20000) {
    await this.driver.wait(async () => {
      const found = await this.driver.findElements(By.css('[data-testid="payment-form"]'));
      return open ? found.length > 0 : found.length === 0;
    }, timeout);
  }

  async text(testId) {
    const element = await this.driver.wait(
      until.elementLocated(By.css(`[data-testid="${testId}"]`)),
      5000,
    );
    return element.getText();
  }

  async amount(index = 0) {
    const fields = await this.driver.findElements(By.css('input[name="payment-amount"]'));
    return fields[index].getAttribute("value");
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
