// Page object of the cashier's register: the blocking "Buka Kasir" dialog, the
// register panel (F11) with its cards, and the close dialog.
import { By, Key, until } from "selenium-webdriver";
import { rupiahDigits } from "./checkout-support.mjs";
import { CashierScreen, saveScreenshot } from "./frame-support.mjs";

const css = (selector) => By.css(selector);
const OPEN_DIALOG = '[data-testid="open-register"]';
const PANEL = '[data-testid="register-panel"]';

/** "Rp-50.000" style texts as numbers: "- Rp50.000" is -50000. */
export const signedRupiah = (text) => (text.trim().startsWith("-") ? -1 : 1) * rupiahDigits(text);

export class RegisterPanel {
  constructor(driver) {
    this.driver = driver;
    this.cashier = new CashierScreen(driver);
  }

  async present(selector) {
    return (await this.driver.findElements(css(selector))).length > 0;
  }

  async press(...keys) {
    await this.driver
      .actions()
      .sendKeys(...keys)
      .perform();
  }

  async openDialogShown() {
    return this.present(OPEN_DIALOG);
  }

  /** Waits for "Buka Kasir" to be on show (or gone); a screenshot when it does not. */
  async waitOpenDialog(shown = true, timeout = 30000) {
    await this.driver
      .wait(async () => (await this.openDialogShown()) === shown, timeout)
      .catch(async (error) => {
        await saveScreenshot(this.driver, `register-open-dialog-${shown}`);
        throw error;
      });
  }

  /** Opens a register from "Buka Kasir" with `amount` typed ("" for none) and Enter. */
  async openFromDialog(amount = "") {
    await this.waitOpenDialog(true);
    const field = await this.driver.findElement(css('input[name="register-opening-cash"]'));
    if (amount !== "") await field.sendKeys(amount);
    await this.press(Key.ENTER);
    await this.waitOpenDialog(false);
    await this.cashier.waitForToast("Register kasir berhasil dibuka.", 20000);
  }

  async isShown() {
    return this.present(PANEL);
  }

  /** Waits for the panel with its figures, or for it gone. */
  async waitShown(shown = true, timeout = 20000) {
    if (shown) {
      await this.driver.wait(
        until.elementLocated(css(`${PANEL} [data-testid="card-total"]`)),
        timeout,
      );
    } else {
      await this.driver.wait(async () => !(await this.isShown()), timeout);
    }
  }

  /** F11 unless the panel is on show; waits for its figures. */
  async show(timeout = 20000) {
    if (!(await this.isShown())) await this.press(Key.F11);
    await this.waitShown(true, timeout);
  }

  /** A card's figure in rupiah, with its sign. */
  async card(testId) {
    const element = await this.driver.findElement(css(`${PANEL} [data-testid="${testId}"] strong`));
    return signedRupiah(await element.getText());
  }

  async footerButton(text) {
    return this.driver.findElement(
      By.xpath(`//*[@data-testid="register-panel"]//footer//button[contains(., "${text}")]`),
    );
  }

  /** Opens the close dialog from the panel; answers the expected cash it shows. */
  async startClose() {
    await this.show();
    await (await this.footerButton("Tutup Kasir")).click();
    const expected = await this.driver.wait(
      until.elementLocated(css('[data-testid="close-expected"]')),
      20000,
    );
    return signedRupiah(await expected.getText());
  }

  async typeCountedCash(value) {
    // Emptied the way a select-all and delete would, then typed.
    await this.driver.executeScript(
      `const field = document.querySelector('input[name="register-close-cash"]');
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, '');
       field.dispatchEvent(new Event('input', { bubbles: true }));
       field.focus();`,
    );
    await this.driver.findElement(css('input[name="register-close-cash"]')).sendKeys(String(value));
  }

  /** The difference the close dialog shows between counted and expected cash. */
  async closeDifference() {
    return signedRupiah(
      await this.driver.findElement(css('[data-testid="close-difference"]')).getText(),
    );
  }

  /** Enter in the counted-cash field; resolves with the final toast once "Buka Kasir" is back. */
  async confirmClose() {
    await this.press(Key.ENTER);
    await this.waitOpenDialog(true, 60000);
    return this.cashier.toastText(5000);
  }
}
