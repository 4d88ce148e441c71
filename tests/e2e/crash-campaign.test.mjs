// Power cuts at random moments: the app is killed (SIGKILL) while the cashier scans and pays,
// then started again; in a round whose answer comes late (the first always does) the cut
// falls after the sale is stored and before its answer. After every kill the local database
// passes SQLite's integrity check, the restored cart is the last snapshot on disk, and paying
// it stores exactly one sale: nothing lost, nothing doubled, stock moved once.
// RUVEL_CRASH_ROUNDS sets the length (short by default), RUVEL_CRASH_SEED repeats a run.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { Key } from "selenium-webdriver";
import { CashierScreen, saveScreenshot, startBackend } from "./frame-support.mjs";
import { CartPage, control, demoBarcode, setStock } from "./cart-support.mjs";
import { startSignedIn } from "./fresh-sign-in.mjs";
import { appBinary, processes, sleep, startApp, waitFor } from "./harness.mjs";
import { PaymentForm, backendCall, storedSales } from "./checkout-support.mjs";

const ROUNDS = Number(process.env.RUVEL_CRASH_ROUNDS ?? 5);
const SEED = Number(process.env.RUVEL_CRASH_SEED ?? Math.floor(Math.random() * 2 ** 31));
const PRODUCTS = [1, 2, 3];
// How late a slow round's answer comes, and the latest cut after the sale is stored.
const ANSWER_DELAY = 4000;
const CUT_WINDOW = 2500;
const databaseDir = join(process.env.XDG_CONFIG_HOME ?? "", "id.ruvel.PosDesktop");
const databaseFile = join(databaseDir, "ruvel-pos.db");

function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/**
 * Reads the file as a new process would (a hot journal is rolled back first). The running
 * app may hold its write lock for a moment, so wait for it as the app waits for us.
 */
function sqlite(query) {
  return execFileSync("sqlite3", ["-cmd", ".timeout 10000", "-json", databaseFile, query], {
    encoding: "utf8",
  }).trim();
}

/** A column of this shop's cart snapshot row on disk, parsed, or null. */
function snapshotColumn(host, column) {
  const rows = JSON.parse(
    sqlite(
      `SELECT ${column} FROM pos_cart_snapshots WHERE scope = '${host.toLowerCase().replace(/\/+$/, "")}'`,
    ) || "[]",
  );
  return rows[0]?.[column] ? JSON.parse(rows[0][column]) : null;
}

/** The cart on disk for this shop: [name, quantity] per line. */
function snapshotLines(host) {
  return (snapshotColumn(host, "cart_json") ?? []).map((line) => [
    line.displayName,
    String(line.qty),
  ]);
}

/** The key of a sale sent and not yet answered, kept with the cart on disk, or "". */
function pendingKeyOnDisk(host) {
  return snapshotColumn(host, "extras_json")?.pendingSale?.key ?? "";
}

async function killApp(app) {
  const [target] = processes().filter(
    (each) => each.ppid === app.driverPid && each.cmdline[0] === appBinary,
  );
  if (target) {
    process.kill(target.pid, "SIGKILL");
    await waitFor(() => !processes().some((each) => each.pid === target.pid), 10000, "app gone");
  }
  app.detach();
}

describe("power cuts in the middle of sales", () => {
  let shop;
  let app;
  before(async () => {
    shop = await startBackend();
    app = await startSignedIn(shop, "crash-campaign-sign-in");
    await setStock(app, shop, PRODUCTS, 1e6);
  });
  after(async () => {
    await app?.stop().catch(() => {});
    await shop?.stop();
  });

  const stored = async () => (await backendCall(app, shop, "GET", "/__test/sales")).body.count;
  const stockTotal = async () => {
    let total = 0;
    for (const id of PRODUCTS) {
      const path = `/__test/stock?product_id=${id}&warehouse_id=1`;
      total += (await backendCall(app, shop, "GET", path)).body.quantity;
    }
    return total;
  };

  /** Pays the cart on screen, retrying as a cashier would until it is stored. */
  async function payCart(cart, form) {
    for (let attempt = 0; attempt < 5; attempt += 1) {
      await form.open();
      await form.waitReady();
      await form.chord(Key.CONTROL, Key.ENTER);
      const closed = await form
        .waitOpen(false, 30000)
        .then(() => true)
        .catch(() => false);
      if (closed) {
        await cart.waitForRows((rows) => rows.length === 0, "an empty cart", 20000);
        return;
      }
      await cart.press(Key.ESCAPE);
    }
    throw new Error("the cart could not be paid");
  }

  it(`loses and doubles nothing over ${ROUNDS} kills (seed ${SEED})`, async () => {
    console.log(`crash campaign: seed ${SEED}, ${ROUNDS} rounds`);
    const rand = random(SEED);
    let piecesSold = 0;
    let checkouts = 0;
    let cutsBeforeAnswer = 0;
    for (let round = 0; round < ROUNDS; round += 1) {
      let cart = new CartPage(app.driver);
      let form = new PaymentForm(app.driver);
      const scans = 1 + Math.floor(rand() * 3);
      const pays = rand() < 0.7 || round === 0;
      const killAfter = Math.floor(rand() * 5000);
      const slow = pays && (rand() < 0.5 || round === 0);
      const salesBefore = await stored();
      const stockBefore = await stockTotal();
      // A sold cart whose emptied snapshot was not yet written when this round began.
      const keyAtStart = pendingKeyOnDisk(shop.url);
      const linesAtStart = snapshotLines(shop.url);
      const soldAtStart =
        keyAtStart !== "" && (await storedSales(app, shop, keyAtStart)).length > 0;
      if (slow) {
        await control(app, shop, "/__test/faults", {
          path: "/go-api/pos/sales",
          method: "POST",
          mode: "slow_after",
          delay_ms: ANSWER_DELAY,
        });
      }
      // The cashier works; the power goes at a random moment.
      const work = (async () => {
        for (let i = 0; i < scans; i += 1) {
          await cart.scan(demoBarcode("8991", PRODUCTS[i % PRODUCTS.length]));
          await sleep(300);
        }
        if (!pays) return;
        await cart.waitForRows((rows) => rows.length > 0, "lines to pay", 20000);
        await form.open();
        await form.chord(Key.CONTROL, Key.ENTER);
      })().catch(() => undefined);
      let cutBeforeAnswer = false;
      if (slow) {
        // Stored, its answer still on the way: a retry under a new key would store it twice.
        cutBeforeAnswer = await waitFor(
          async () => (await stored()) > salesBefore,
          20000,
          "the sale stored",
        )
          .then(() => true)
          .catch(() => false);
        await sleep(Math.floor((killAfter * CUT_WINDOW) / 5000));
      } else {
        await sleep(killAfter);
      }
      await killApp(app);
      if (cutBeforeAnswer) cutsBeforeAnswer += 1;
      await work;

      // The file as the next start finds it.
      assert.equal(sqlite("PRAGMA integrity_check"), '[{"integrity_check":"ok"}]');
      const onDisk = snapshotLines(shop.url);
      const keptKey = pendingKeyOnDisk(shop.url);
      app = await startApp();
      cart = new CartPage(app.driver);
      form = new PaymentForm(app.driver);
      await new CashierScreen(app.driver).waitUntilShown(60000).catch(async (error) => {
        await saveScreenshot(app.driver, `crash-campaign-restart-${round}`);
        throw error;
      });
      await sleep(1500);
      const restored = (await cart.rows()).map((row) => [row.name, row.qty]);
      assert.deepEqual(restored, onDisk, `round ${round}: the restored cart is the one on disk`);
      const restoredPieces = restored.reduce((sum, [, qty]) => sum + Number(qty), 0);
      // A cut between a sale's answer and the write of the emptied cart brings
      // back the sold cart with its key: paying it again gets that sale back.
      const soldBefore =
        soldAtStart &&
        keptKey === keyAtStart &&
        JSON.stringify(onDisk) === JSON.stringify(linesAtStart);
      if (restored.length > 0) await payCart(cart, form);
      const salesThisRound = (await stored()) - salesBefore;
      const piecesThisRound = stockBefore - (await stockTotal());
      // One checkout at most per round: the one cut short (stored before the cut) or the
      // restored cart paid now, never both, and its pieces leave the shelf once.
      assert.ok(salesThisRound <= 1, `round ${round}: ${salesThisRound} sales`);
      if (restored.length > 0 && soldBefore) {
        assert.equal(salesThisRound, 0, `round ${round}: the sold cart came back and sold again`);
        assert.equal(piecesThisRound, 0, `round ${round}: stock moved again for a sold cart`);
      } else if (restored.length > 0) {
        assert.equal(salesThisRound, 1, `round ${round}: the restored cart was paid`);
        assert.equal(piecesThisRound, restoredPieces, `round ${round}: stock moved once`);
      } else if (salesThisRound === 0) {
        assert.equal(piecesThisRound, 0, `round ${round}: stock moved without a sale`);
      } else {
        assert.ok(piecesThisRound >= 1 && piecesThisRound <= scans, `round ${round}: stock`);
      }
      console.log(
        `round ${round}: ${scans} scans, ${pays ? "paying" : "editing"}, ` +
          `${cutBeforeAnswer ? "cut before the answer" : `cut at ${killAfter} ms`}; ` +
          `restored ${restored.length} lines${soldBefore ? " (sold before the cut)" : ""}; ` +
          `${salesThisRound} sale`,
      );
      checkouts += salesThisRound;
      piecesSold += piecesThisRound;
    }
    console.log(
      `crash campaign: ${checkouts} sales, ${piecesSold} pieces over ${ROUNDS} cuts, ` +
        `${cutsBeforeAnswer} between a stored sale and its answer`,
    );
    assert.ok(cutsBeforeAnswer > 0, "no cut fell between a stored sale and its answer");
    assert.deepEqual(
      readdirSync(databaseDir).filter((name) => name.includes(".damaged-")),
      [],
      "no database was found damaged at a start",
    );
    assert.ok(existsSync(databaseFile));
  });
});
