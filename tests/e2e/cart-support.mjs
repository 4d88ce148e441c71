// Page object of the cart, the product search field and the line editor, and
// the demo shop's barcodes.
import assert from "node:assert/strict";
import { By, Key, until } from "selenium-webdriver";

const css = (selector) => By.css(selector);

/** The demo shop's EAN-13 of a product id: "8991…" pieces, "8992…" packs, "8993…" cartons. */
export function demoBarcode(prefix, productId) {
  const twelve = prefix + String(productId).padStart(8, "0");
  let sum = 0;
  for (let index = 0; index < 12; index += 1) {
    sum += Number(twelve[index]) * (index % 2 ? 3 : 1);
  }
  return twelve + String((10 - (sum % 10)) % 10);
}

/** A test control of the backend, sent through the app's own proxy command. */
export async function control(app, backend, path, body) {
  const reply = await app.invoke("api_request", {
    request: {
      url: `${backend.url}${path}`,
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: body === undefined ? null : JSON.stringify(body),
    },
  });
  assert.equal(reply.ok, true, reply.error);
  assert.equal(reply.value.status, 200, reply.value.body);
}

/** Sets the stock of each product in the first warehouse, in base units. */
export async function setStock(app, backend, productIds, quantity = 1000) {
  for (const id of [productIds].flat()) {
    await control(app, backend, "/__test/stock", { product_id: id, warehouse_id: 1, quantity });
  }
}

export class CartPage {
  constructor(driver) {
    this.driver = driver;
  }

  /**
   * Types a code as a keyboard-wedge scanner does: characters 5 ms apart, no
   * Enter. The characters are inserted by the page's own timers, as text input
   * into the focused field: on a loaded test machine, key events sent through
   * the driver can stall for more than the search's 100 ms between two
   * characters, which a scanner never does.
   */
  async scan(code) {
    await this.focusSearch();
    await this.driver.executeAsyncScript(
      `const [code, done] = arguments;
       let index = 0;
       const next = () => {
         if (index >= code.length) return done();
         document.execCommand('insertText', false, code[index++]);
         setTimeout(next, 5);
       };
       next();`,
      code,
    );
  }

  /**
   * Scans codes one after the other, `pauseMs` apart, each as a wedge scanner
   * types it (characters 5 ms apart, from the page's own timers, as `scan`
   * does); a code written with a trailing "\n" ends with Enter, as from a
   * scanner with an Enter suffix.
   */
  async scanCodes(codes, pauseMs = 30) {
    await this.focusSearch();
    await this.driver.executeAsyncScript(
      `const [codes, pauseMs, done] = arguments;
       const field = document.querySelector('input[name="product-search"]');
       const enter = () => field.dispatchEvent(new KeyboardEvent("keydown",
         { key: "Enter", code: "Enter", keyCode: 13, bubbles: true, cancelable: true }));
       const scan = (code, index) => {
         const text = codes[code].replace(/\\n$/, "");
         if (index < text.length) {
           document.execCommand("insertText", false, text[index]);
           setTimeout(() => scan(code, index + 1), 5);
           return;
         }
         if (codes[code].endsWith("\\n")) enter();
         if (code + 1 < codes.length) setTimeout(() => scan(code + 1, 0), pauseMs);
         else done();
       };
       scan(0, 0);`,
      codes,
      pauseMs,
    );
  }

  /**
   * The same through real key presses, 5 ms apart; with `focus` false they go
   * to whatever has the focus.
   */
  async scanWithKeys(code, { focus = true } = {}) {
    if (focus) await this.focusSearch();
    let actions = this.driver.actions();
    for (const character of code) actions = actions.sendKeys(character).pause(5);
    await actions.perform();
  }

  async focusSearch() {
    await this.driver.executeScript(
      "document.querySelector('input[name=\"product-search\"]').focus();",
    );
  }

  async press(...keys) {
    await this.driver
      .actions()
      .sendKeys(...keys)
      .perform();
  }

  async pressCtrl(key) {
    await this.driver.actions().keyDown(Key.CONTROL).sendKeys(key).keyUp(Key.CONTROL).perform();
  }

  /** Each cart row as { name, detail, flags, qty, classes }. */
  async rows() {
    return this.driver.executeScript(`
      return [...document.querySelectorAll('.cart-row')].map((row) => ({
        name: row.querySelector('.cart-line-name').textContent,
        detail: row.querySelector('.cart-line-detail').textContent,
        flags: [...row.querySelectorAll('.cart-flag')].map((flag) => flag.textContent),
        qty: row.querySelector('input[name="cart-qty"]').value,
        classes: row.className,
      }));`);
  }

  async waitForRows(check, what, timeout = 10000) {
    let last = [];
    await this.driver
      .wait(async () => {
        last = await this.rows();
        return check(last);
      }, timeout)
      .catch(() => {
        throw new Error(`cart never showed ${what}: ${JSON.stringify(last)}`);
      });
    return last;
  }

  async searchText() {
    return this.driver.executeScript(
      "return document.querySelector('input[name=\"product-search\"]').value;",
    );
  }

  async focusedName() {
    return this.driver.executeScript(
      "return document.activeElement?.getAttribute('name') ?? document.activeElement?.tagName;",
    );
  }

  async dialogOpen(testId) {
    return (await this.driver.findElements(css(`[data-testid="${testId}"]`))).length > 0;
  }

  async waitForDialog(testId, open = true, timeout = 5000) {
    await this.driver.wait(async () => (await this.dialogOpen(testId)) === open, timeout);
  }

  /** Clicks a row's button by its label ("Tambah jumlah", "Kurangi jumlah"). */
  async clickInRow(index, label) {
    await this.driver.executeScript(
      `document.querySelectorAll('.cart-row')[arguments[0]]
         .querySelector('button[aria-label="' + arguments[1] + '"]').click();`,
      index,
      label,
    );
  }

  /** Selects the editor field's text, then types over it and presses Enter. */
  async typeOverInEditor(name, text) {
    await this.driver.executeScript(
      `const field = document.querySelector('[data-testid="line-editor"] [name="' + arguments[0] + '"]');
       field.focus();
       field.select();`,
      name,
    );
    await this.press(text, Key.ENTER);
  }

  editor() {
    return this.driver.findElement(css('[data-testid="line-editor"]'));
  }

  async editorValue(name) {
    return this.driver.executeScript(
      `return document.querySelector('[data-testid="line-editor"] [name="' + arguments[0] + '"]').value;`,
      name,
    );
  }

  async waitUntilLocated(selector, timeout = 5000) {
    return this.driver.wait(until.elementLocated(css(selector)), timeout);
  }
}
