// Customers in the real window against the demo backend: search, choose, F2
// reset, and a created customer with a "+62" number, also when the answer to
// the first save is lost.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { By, Key, until } from "selenium-webdriver";
import { startApp } from "./harness.mjs";
import { freshSignIn } from "./fresh-sign-in.mjs";
import { certificateDir, saveScreenshot, startBackend } from "./frame-support.mjs";
import { control } from "./cart-support.mjs";

const css = (selector) => By.css(selector);
const missingCertificate = !existsSync(join(certificateDir(), "server.crt"));

describe(
  "customers on the cashier screen",
  { skip: missingCertificate && "run tools/test-ca.sh build/test-ca first" },
  () => {
    let shop;
    let app;
    let screen;
    const field = () => app.driver.findElement(css('input[name="customer-search"]'));
    const fieldValue = () =>
      app.driver.executeScript(
        "return document.querySelector('input[name=\"customer-search\"]').value;",
      );
    const focusedName = () =>
      app.driver.executeScript("return document.activeElement?.getAttribute('name') ?? '';");
    const resultNames = () =>
      app.driver.executeScript(
        "return [...document.querySelectorAll('[data-testid=\"customer-results\"] li strong')].map((e) => e.textContent);",
      );
    async function waitForResults(check, what) {
      let last = [];
      await app.driver
        .wait(async () => check((last = await resultNames())), 10000)
        .catch(async () => {
          const state = await app.driver.executeScript(`
            return [
              document.querySelector('input[name="customer-search"]').value,
              document.activeElement?.name,
              document.querySelector('[data-testid="toast"]')?.textContent,
            ];`);
          throw new Error(
            `customer results never showed ${what}: ${JSON.stringify(last)} ${JSON.stringify(state)}`,
          );
        });
      return last;
    }
    async function typeInto(name, text) {
      const input = await app.driver.findElement(css(`input[name="${name}"]`));
      await input.sendKeys(text);
    }

    before(async () => {
      shop = await startBackend();
      app = await startApp();
      screen = await freshSignIn(app, shop);
      // The default customer of the shop is chosen once the configuration has loaded.
      await app.driver.wait(async () => (await fieldValue()) !== "", 20000);
    });
    after(async () => {
      await app?.stop();
      await shop?.stop();
    });

    it("F2 resets, typing searches, Enter chooses and focus goes to the scan field", async () => {
      assert.notEqual(await fieldValue(), "");
      await app.driver.actions().sendKeys(Key.F2).perform();
      await app.driver.wait(async () => (await fieldValue()) === "", 5000);
      assert.equal(await focusedName(), "customer-search");
      await (await field()).sendKeys("warung");
      const names = await waitForResults((found) => found.length > 0, "warung rows");
      assert.ok(names.length <= 7);
      assert.ok(
        names.every((name) => /warung/i.test(name)),
        names.join(", "),
      );
      await (await field()).sendKeys(Key.ARROW_DOWN, Key.ENTER);
      await app.driver.wait(async () => (await fieldValue()) === names[1], 5000);
      assert.deepEqual(await resultNames(), []);
      assert.equal(await focusedName(), "product-search");
    });

    it("a new customer typed with +62 is saved once although the first answer is lost", async () => {
      await control(app, shop, "/__test/faults", {
        path: "/go-api/customers",
        method: "POST",
        mode: "drop",
        count: 1,
      });
      await screen.button("Tambah customer").click();
      await app.driver.wait(until.elementLocated(css('[data-testid="customer-form"]')), 5000);
      // The first field has the focus once the dialog is on the stack.
      await app.driver.wait(async () => (await focusedName()) === "customer-company", 5000);
      const company = `Toko Uji ${Date.now()}`;
      await typeInto("customer-company", company);
      await typeInto("customer-name", "Sari");
      await typeInto("customer-phone", "+62 812-3456-7890");
      assert.equal(
        await app.driver.executeScript(
          "return document.querySelector('input[name=\"customer-phone\"]').value;",
        ),
        "081234567890",
      );
      await typeInto("customer-address", "Jl. Uji 1");
      await typeInto("customer-city", "Bandung");
      // Enter saves through the key table; the lost answer leaves the form open.
      await typeInto("customer-city", Key.ENTER);
      const error = await app.driver.wait(
        until.elementLocated(css('[data-testid="customer-form"] [role="alert"]')),
        20000,
      );
      assert.notEqual(await error.getText(), "");
      await app.driver
        .findElement(css('[data-testid="customer-form"] button[type="submit"]'))
        .click();
      await app.driver
        .wait(async () => {
          const open = await app.driver.findElements(css('[data-testid="customer-form"]'));
          return open.length === 0;
        }, 20000)
        .catch(async (failure) => {
          await saveScreenshot(app.driver, "customer-form");
          throw failure;
        });
      await screen.waitForToast("Pelanggan berhasil ditambahkan dan dipilih.");
      assert.equal(await fieldValue(), company);
      assert.equal(await focusedName(), "product-search");

      // Searching the new name finds one customer, not two.
      await app.driver.actions().sendKeys(Key.F2).perform();
      await app.driver.wait(async () => (await fieldValue()) === "", 5000);
      await (await field()).sendKeys(company);
      const found = await waitForResults(
        (rows) => rows.length > 0 && rows.every((name) => name === company),
        "only the new customer",
      );
      assert.deepEqual(found, [company]);
    });
  },
);
