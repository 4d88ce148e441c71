// Expenses in the real window: a wage paid to an employee, sent with the form's
// date, and an expense whose answer the backend drops once, booked once after
// the cashier's retry and listed once in "Daftar Pengeluaran".
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { By, Key, until } from "selenium-webdriver";
import { CashierScreen, certificateDir, saveScreenshot, startBackend } from "./frame-support.mjs";
import { control } from "./cart-support.mjs";
import { startSignedIn } from "./fresh-sign-in.mjs";
import { backendCall } from "./checkout-support.mjs";

const missingCertificate = !existsSync(join(certificateDir(), "server.crt"));
const css = By.css;
const FORM = '[data-testid="expense-form"]';

describe(
  "expenses",
  { skip: missingCertificate && "run tools/test-ca.sh build/test-ca first" },
  () => {
    let shop;
    let app;
    let driver;

    const present = async (selector) => (await driver.findElements(css(selector))).length > 0;

    async function expenseRequests() {
      const found = await backendCall(
        app,
        shop,
        "GET",
        "/__test/requests?path=/go-api/expenses&method=POST",
      );
      return found.body.requests;
    }

    /** Sets a field the way typing would, for inputs WebDriver cannot type into (date-time). */
    async function setValue(name, value) {
      await driver.executeScript(
        `const field = document.querySelector('[name="' + arguments[0] + '"]');
         const proto = field instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
         Object.getOwnPropertyDescriptor(proto, 'value').set.call(field, arguments[1]);
         field.dispatchEvent(new Event(field instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));`,
        name,
        value,
      );
    }

    const waitForToast = (text, timeout = 20000) =>
      new CashierScreen(driver).waitForToast(text, timeout);

    async function openForm() {
      await driver.executeScript(
        "document.querySelector('input[name=\"product-search\"]').focus();",
      );
      await driver.actions().sendKeys(Key.F9).perform();
      await driver.wait(until.elementLocated(css(`${FORM} input[name="expense-amount"]`)), 20000);
    }

    /** Enter in the amount field. */
    async function saveByEnter() {
      const amount = await driver.findElement(css(`${FORM} input[name="expense-amount"]`));
      await amount.click();
      await driver.actions().sendKeys(Key.ENTER).perform();
    }

    before(async () => {
      shop = await startBackend();
      app = await startSignedIn(shop, "expenses-sign-in");
      driver = app.driver;
    });
    after(async () => {
      await app?.stop();
      await shop?.stop();
    });

    it("a wage lists the employees and is sent with the employee and the form's date", async () => {
      await openForm();
      await setValue("expense-category", "1");
      const employee = await driver.wait(
        until.elementLocated(css(`${FORM} select[name="expense-employee"]`)),
        5000,
      );
      assert.equal(await present(`${FORM} textarea[name="expense-note"]`), false);
      const names = (
        await Promise.all(
          (await employee.findElements(css("option"))).map((option) => option.getText()),
        )
      ).slice(1);
      assert.ok(names.length > 0, "no employees offered");
      await setValue("expense-employee", names[0]);
      await setValue("expense-date", "2025-12-01T08:30");
      const amount = await driver.findElement(css(`${FORM} input[name="expense-amount"]`));
      await amount.sendKeys("1a50000");
      assert.equal(await amount.getAttribute("value"), "150.000");
      await saveScreenshot(driver, "expense-form");
      await saveByEnter();
      await waitForToast("Pengeluaran berhasil disimpan.");
      assert.equal(await present(FORM), false);

      const [sent] = (await expenseRequests()).slice(-1);
      assert.equal(sent.form.category_id, "1");
      assert.equal(sent.form.note, names[0]);
      assert.equal(sent.form.amount, "150000");
      assert.equal(sent.form.date, "2025-12-01 08:30:00");
    });

    it("a lost answer retried by the cashier books the expense once", async () => {
      await openForm();
      await setValue("expense-category", "2");
      await driver.findElement(css(`${FORM} input[name="expense-amount"]`)).sendKeys("12345");
      await driver
        .findElement(css(`${FORM} textarea[name="expense-note"]`))
        .sendKeys("Galon air minum shift pagi");
      await control(app, shop, "/__test/faults", {
        path: "/go-api/expenses",
        method: "POST",
        mode: "drop",
        count: 1,
      });
      await saveByEnter();
      await driver.wait(
        async () =>
          (await driver.executeScript(
            "return document.querySelector('[data-testid=\"expense-form\"] button[data-confirm]')?.textContent",
          )) === "Simpan Pengeluaran",
        60000,
      );
      assert.ok(await present(FORM), "the form closed although the answer was lost");
      await saveByEnter();
      await waitForToast("Pengeluaran berhasil disimpan.", 30000);

      const sent = (await expenseRequests()).filter((request) => request.form.amount === "12345");
      assert.equal(sent.length, 2);
      const keys = sent.map((request) => {
        const headers = Object.fromEntries(
          Object.entries(request.headers).map(([name, value]) => [name.toLowerCase(), value]),
        );
        return headers["idempotency-key"];
      });
      assert.equal(keys[0], keys[1]);

      await driver.findElement(By.xpath('//button[normalize-space()="Pengeluaran"]')).click();
      const panel = await driver.wait(
        until.elementLocated(css('[data-testid="expense-rows"]')),
        20000,
      );
      await driver.wait(
        async () => (await panel.getText()).includes("Galon air minum shift pagi"),
        10000,
      );
      const rows = await panel.findElements(
        By.xpath('.//li[contains(., "Galon air minum shift pagi")]'),
      );
      assert.equal(rows.length, 1);
      assert.match(await rows[0].getText(), /Rp12\.345/);
      await saveScreenshot(driver, "expenses-panel");
    });
  },
);
