// The camera scanner in the real window, with WebKit's fake camera of test
// automation: the dialog shows a live stream, every way of closing it stops
// every track, a barcode picture is read through the dialog's own decoding
// and the product lands in the cart, and the settings panel lists and chooses
// the camera the dialog then opens.
//
// With the camera on, each step is one script that acts in the page and waits
// there, with its own time limit, and answers once: WebKit's WebDriver input
// actions never return while the camera plays. Every answer is also awaited
// with a limit here: on this platform the web process has been seen to
// deadlock inside GStreamer while a camera stream starts in the video element
// (its main thread waiting on a pad lock for good), and a dead page must fail
// the test, not hang it.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { Key } from "selenium-webdriver";
import { sleep, startApp } from "./harness.mjs";
import { freshSignIn } from "./fresh-sign-in.mjs";
import { certificateDir, saveScreenshot, startBackend } from "./frame-support.mjs";
import { CartPage } from "./cart-support.mjs";

const missingCertificate = !existsSync(join(certificateDir(), "server.crt"));
const BARCODE = "8991000000010";
const picture = readFileSync(join(import.meta.dirname, "fixtures", `barcode-${BARCODE}.png`));

// In the page: `act` runs, then `ready` is polled every 100 ms until it gives a
// value, which is the answer; after `limit` ms the answer is { timedOut, dialog }.
// (The page's policy forbids building functions from text: the steps are
// written into the script itself.)
const stepScript = (act, ready) => `
  const [limit, done] = arguments;
  const act = () => { ${act} };
  const ready = () => { ${ready} };
  const dialogText = () =>
    document.querySelector('[data-testid="scanner-dialog"]')?.textContent ?? null;
  const started = Date.now();
  try { act(); } catch (error) { done({ failed: String(error) }); return; }
  const poll = () => {
    let value = null;
    try { value = ready(); } catch (error) { value = { failed: String(error) }; }
    if (value !== null && value !== undefined) done(value);
    else if (Date.now() - started > limit) done({ timedOut: true, dialog: dialogText() });
    else setTimeout(poll, 100);
  };
  poll();`;

const CLICK_CAMERA_BUTTON = `document.querySelector('button[title="Scan barcode dengan kamera"]').click();`;
// The dialog's tracks once the video plays, kept in the page for the check after closing.
const LIVE_TRACKS = `
  const video = document.querySelector('[data-testid="scanner-video"]');
  if (!video || !video.srcObject || video.readyState < 2) return null;
  window.__scannerTracks = video.srcObject.getTracks();
  return { tracks: window.__scannerTracks.map((track) => ({
    kind: track.kind, label: track.label, state: track.readyState })),
    hint: document.querySelector('[data-testid="scanner-dialog"] .field-hint')?.textContent };`;
const CLOSED = `
  if (document.querySelector('[data-testid="scanner-dialog"]')) return null;
  return { states: [...new Set((window.__scannerTracks ?? []).map((track) => track.readyState))],
    focused: document.activeElement?.getAttribute('name') };`;

describe(
  "the camera scanner",
  { skip: missingCertificate && "run tools/test-ca.sh build/test-ca first" },
  () => {
    let shop;
    let app;
    let cart;

    let stuck = "";
    function bounded(promise, what, ms) {
      let timer;
      return Promise.race([
        promise.finally(() => clearTimeout(timer)),
        new Promise((_, reject) => {
          timer = setTimeout(() => {
            stuck = `${what}: the page gave no answer in ${ms} ms`;
            reject(new Error(stuck));
          }, ms);
        }),
      ]);
    }
    const pageGone = (t) => stuck && t.skip(`the page stopped answering earlier (${stuck})`);

    async function step(act, ready, what, limit = 30000) {
      const answer = await bounded(
        app.driver.executeAsyncScript(stepScript(act, ready), limit),
        what,
        limit + 20000,
      );
      if (answer?.timedOut || answer?.failed) {
        await saveScreenshot(app.driver, "scanner");
        assert.fail(`${what}: ${JSON.stringify(answer)}`);
      }
      return answer;
    }

    before(async () => {
      shop = await startBackend();
      app = await startApp();
      await freshSignIn(app, shop);
      cart = new CartPage(app.driver);
      await app.driver.manage().setTimeouts({ script: 60000 });
    });
    after(async () => {
      await app?.stop().catch(() => undefined);
      await shop?.stop();
    });

    it("shows the camera's stream and stops every track however it is closed", async (t) => {
      if (pageGone(t)) return;
      const ways = {
        Escape: `document.activeElement.dispatchEvent(new KeyboardEvent('keydown',
          { key: 'Escape', bubbles: true, cancelable: true }));`,
        "the close button": `[...document.querySelectorAll('[data-testid="scanner-dialog"] button')]
          .find((button) => button.textContent === 'Tutup scanner').click();`,
        "the backdrop": `document.querySelector('[data-testid="scanner-dialog"]').closest('.modal-layer')
          .dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));`,
      };
      for (const [way, close] of Object.entries(ways)) {
        const live = await step(CLICK_CAMERA_BUTTON, LIVE_TRACKS, `a live stream before ${way}`);
        assert.ok(live.tracks.length > 0, way);
        assert.ok(
          live.tracks.every((track) => track.kind === "video" && track.state === "live"),
          JSON.stringify(live.tracks),
        );
        assert.match(live.hint, /^Arahkan barcode produk ke dalam kotak\./);
        // Closing in the very moment the player has started has deadlocked the
        // web process here; a cashier never closes that fast.
        await sleep(1500);
        const closed = await step(close, CLOSED, `closing by ${way}`);
        assert.deepEqual(closed, { states: ["ended"], focused: "product-search" }, way);
      }
    });

    it("reads a barcode picture through the dialog's decoding and adds the product", async (t) => {
      if (pageGone(t)) return;
      // The picture becomes the camera: a canvas stream stands in for the
      // device, and every text the toast shows is kept (the added product's
      // message soon replaces the barcode's).
      await app.driver.executeAsyncScript(
        `const [data, done] = arguments;
         const image = new Image();
         image.onload = () => {
           const canvas = document.createElement('canvas');
           canvas.width = 640;
           canvas.height = 360;
           const context = canvas.getContext('2d');
           const draw = () => {
             context.fillStyle = '#fff';
             context.fillRect(0, 0, canvas.width, canvas.height);
             context.drawImage(image, (canvas.width - image.width) / 2,
               (canvas.height - image.height) / 2);
           };
           draw();
           window.__pictureTimer = setInterval(draw, 100);
           window.__pictureStream = canvas.captureStream(10);
           window.__realGetUserMedia = navigator.mediaDevices.getUserMedia;
           navigator.mediaDevices.getUserMedia = () => Promise.resolve(window.__pictureStream);
           window.__toasts = [];
           new MutationObserver(() => {
             const text = document.querySelector('[data-testid="toast"]')?.textContent;
             if (text && window.__toasts.at(-1) !== text) window.__toasts.push(text);
           }).observe(document.body, { subtree: true, childList: true, characterData: true });
           done();
         };
         image.src = 'data:image/png;base64,' + data;`,
        picture.toString("base64"),
      );
      try {
        const read = await step(
          CLICK_CAMERA_BUTTON,
          `if (document.querySelector('[data-testid="scanner-dialog"]')) return null;
           if (!document.querySelector('.cart-row')) return null;
           return { toasts: window.__toasts,
             states: window.__pictureStream.getTracks().map((track) => track.readyState),
             focused: document.activeElement?.getAttribute('name'),
             search: document.querySelector('input[name="product-search"]').value };`,
          "the barcode read and its product added",
          45000,
        );
        assert.ok(
          read.toasts.some((text) => text.endsWith(`Barcode terbaca: ${BARCODE}`)),
          JSON.stringify(read),
        );
        assert.deepEqual(read.states, ["ended"], "the picture's stream was stopped too");
        assert.equal(read.focused, "product-search");
        const rows = await cart.waitForRows((found) => found.length === 1, "the scanned product");
        assert.equal(rows[0].qty, "1");
      } finally {
        if (!stuck) {
          await app.driver.executeScript(
            `clearInterval(window.__pictureTimer);
             navigator.mediaDevices.getUserMedia = window.__realGetUserMedia;`,
          );
        }
      }
    });

    it("lists the cameras in the settings panel and opens the chosen one", async (t) => {
      if (pageGone(t)) return;
      await cart.press(Key.F12);
      const listed = await step(
        "window.__reloadClicked = false;",
        // The reload waits while the panel's own listing still runs.
        `const reload = [...document.querySelectorAll('[data-testid="settings-panel"] section')]
           .find((section) => section.querySelector('select[name="scanner-camera"]'))
           ?.querySelector('button');
         if (!window.__reloadClicked) {
           if (reload && !reload.disabled) {
             reload.click();
             window.__reloadClicked = true;
           }
           return null;
         }
         const toast = document.querySelector('[data-testid="toast"]')?.textContent ?? '';
         if (!toast.endsWith('kamera ditemukan.')) return null;
         return { toast, labels: [...document.querySelector('select[name="scanner-camera"]').options]
           .map((option) => option.textContent) };`,
        "the cameras listed",
      );
      assert.equal(listed.labels[0], "Pilih otomatis");
      assert.ok(
        listed.toast.endsWith(`${listed.labels.length - 1} kamera ditemukan.`),
        listed.toast,
      );
      const chosen = listed.labels.at(-1);
      await app.driver.executeScript(
        `const select = document.querySelector('select[name="scanner-camera"]');
         const option = [...select.options].find((each) => each.textContent === arguments[0]);
         const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set;
         setter.call(select, option.value);
         select.dispatchEvent(new Event('change', { bubbles: true }));`,
        chosen,
      );
      assert.ok(
        await app.driver.executeScript("return !!localStorage.getItem('ruvel-pos-camera');"),
      );
      const live = await step(
        `[...document.querySelectorAll('button')]
           .find((button) => button.textContent.trim() === 'Uji kamera').click();`,
        LIVE_TRACKS,
        "the chosen camera",
      );
      assert.equal(live.tracks[0].label, chosen);
      await sleep(1500);
      const closed = await step(
        `document.activeElement.dispatchEvent(new KeyboardEvent('keydown',
           { key: 'Escape', bubbles: true, cancelable: true }));`,
        CLOSED,
        "closing the tested camera",
      );
      assert.deepEqual(closed.states, ["ended"]);
    });
  },
);
