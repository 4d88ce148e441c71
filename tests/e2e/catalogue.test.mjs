// The product catalogue in the real window against the demo backend: open at
// sign-in, filter, Enter adds the selected card, the featured menu, and the
// cached rows on show after a restart before the backend has answered.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { By, Key, until } from "selenium-webdriver";
import { startApp } from "./harness.mjs";
import { freshSignIn } from "./fresh-sign-in.mjs";
import { CashierScreen, certificateDir, saveScreenshot, startBackend } from "./frame-support.mjs";
import { CartPage, control } from "./cart-support.mjs";

const css = (selector) => By.css(selector);
const missingCertificate = !existsSync(join(certificateDir(), "server.crt"));

describe(
  "the product catalogue",
  { skip: missingCertificate && "run tools/test-ca.sh build/test-ca first" },
  () => {
    let shop;
    let app;
    const cards = () =>
      app.driver.executeScript(`
        return [...document.querySelectorAll('.catalog-card')].map((card) => ({
          id: card.dataset.productId,
          name: card.querySelector('.catalog-name').textContent,
          featured: card.classList.contains('catalog-featured'),
          selected: card.classList.contains('selected'),
        }));`);
    async function waitForCards(check, what, timeout = 20000) {
      let last = [];
      await app.driver
        .wait(async () => check((last = await cards())), timeout)
        .catch(async () => {
          await saveScreenshot(app.driver, "catalogue");
          throw new Error(
            `the catalogue never showed ${what}: ${JSON.stringify(last.slice(0, 5))}`,
          );
        });
      return last;
    }
    const filterField = () => app.driver.findElement(css('input[name="catalog-search"]'));
    async function menuOn(id, entry) {
      // Cards are redrawn as pictures arrive: the right click is sent to the card found at that moment.
      await app.driver.executeScript(
        `const card = document.querySelector('.catalog-card[data-product-id="' + arguments[0] + '"]');
         const box = card.getBoundingClientRect();
         card.dispatchEvent(new MouseEvent('contextmenu', {
           bubbles: true, cancelable: true, button: 2,
           clientX: box.left + 10, clientY: box.top + 10 }));`,
        id,
      );
      const item = await app.driver.wait(until.elementLocated(css(".context-menu button")), 5000);
      assert.equal(await item.getText(), entry);
      await item.click();
    }

    const waitForToast = (text) => new CashierScreen(app.driver).waitForToast(text, 10000);

    before(async () => {
      shop = await startBackend();
      app = await startApp();
      await freshSignIn(app, shop);
    });
    after(async () => {
      await app?.stop();
      await shop?.stop();
    });

    it("opens at sign-in with featured products first and only the cards near the view", async () => {
      await app.driver.wait(until.elementLocated(css('[data-testid="catalog-panel"]')), 30000);
      const shown = await waitForCards((found) => found.length > 0, "cards");
      assert.ok(shown[0].featured, "a featured product comes first");
      const count = await app.driver
        .findElement(css('[data-testid="catalog-panel"] .catalog-count'))
        .getText();
      const total = Number(count.replace(/\D/g, ""));
      assert.ok(total > shown.length, `${shown.length} cards rendered of ${total}`);
    });

    it("filters, walks the grid with the arrows and adds the selected card with Enter", async () => {
      const first = (await cards())[0];
      const word = first.name.replace(/^\W+/, "").split(" ")[0];
      await (await filterField()).sendKeys(word.toLowerCase());
      const shown = await waitForCards(
        (found) =>
          found.length > 0 &&
          found.every((card) => card.name.toLowerCase().includes(word.toLowerCase())),
        `only "${word}"`,
      );
      await (await filterField()).sendKeys(Key.ARROW_RIGHT);
      const selected = await waitForCards(
        (found) => found.findIndex((card) => card.selected) === Math.min(1, shown.length - 1),
        "the second card selected",
      );
      const name = selected.find((card) => card.selected).name;
      await (await filterField()).sendKeys(Key.ENTER);
      const cart = new CartPage(app.driver);
      const rows = await cart.waitForRows((found) => found.length === 1, "the added card");
      assert.equal(rows[0].name, name.trim());
      assert.equal(await cart.focusedName(), "catalog-search");
      await (await filterField()).sendKeys(Key.chord(Key.CONTROL, "a"), Key.BACK_SPACE);
    });

    it("the featured menu takes a product out and puts it back first, also after a restart", async () => {
      const [top] = await waitForCards((found) => found[0]?.featured, "a featured card first");
      await menuOn(top.id, "Hentikan Featured");
      await waitForToast("dihentikan dari Featured.");
      await waitForCards((found) => found[0].id !== top.id, "another card first");
      // Still on screen: the list scrolled back to the top.
      await app.driver
        .findElement(css('[data-testid="catalog-panel"] .catalog-scroll'))
        .then((element) => app.driver.executeScript("arguments[0].scrollTop = 0;", element));
      await (await filterField()).sendKeys(top.name.trim());
      await waitForCards((found) => found.some((card) => card.id === top.id), "the product again");
      await menuOn(top.id, "Tambahkan ke Featured");
      await waitForToast("ditambahkan ke Featured.");
      assert.equal(await (await filterField()).getAttribute("value"), "");
      await waitForCards((found) => found[0].id === top.id, "the product first again");

      // The cache, not the backend, fills the panel after a restart.
      await new Promise((done) => setTimeout(done, 1000));
      await control(app, shop, "/__test/faults", {
        path: "/go-api/pos/desktop/products",
        method: "GET",
        mode: "slow",
        delay_ms: 20000,
        count: 1,
      });
      await app.stop();
      app = await startApp();
      await new CashierScreen(app.driver).waitUntilShown(60000);
      const cached = await waitForCards((found) => found.length > 0, "cached cards", 15000);
      const refreshing = await app.driver.findElements(css(".catalog-refreshing"));
      assert.equal(refreshing.length, 1, "the backend has not answered yet");
      assert.equal(cached[0].id, top.id);
      await app.driver.wait(
        async () => (await app.driver.findElements(css(".catalog-refreshing"))).length === 0,
        40000,
      );
      assert.equal((await cards())[0].id, top.id);
    });
  },
);
