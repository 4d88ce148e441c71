// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakeDesktop, type FakeDesktop } from "../testing/fakeDesktop";
import { resetConnectionsForTests } from "./database";
import {
  cacheThumbnail,
  loadCartSnapshot,
  loadCatalog,
  loadPreferences,
  loadThumbnails,
  saveCartSnapshot,
  saveCatalog,
  savePreferences,
} from "./localStore";
import { cartScope, hostKey, preferenceScope } from "./scopes";
import { newDatabaseFile, rowsOf, serveSqlite } from "../testing/sqliteFacility";
import { prefetchThumbnails, thumbnailMap, thumbnailUrl } from "./thumbnails";

describe("scopes", () => {
  it.each([
    ["https://Toko.Example.id/", "https://toko.example.id"],
    ["  HTTPS://TOKO.example.id///", "https://toko.example.id"],
    ["https://toko.example.id", "https://toko.example.id"],
  ])("host %j files under %j", (host, key) => {
    expect(hostKey(host)).toBe(key);
    expect(cartScope(host)).toBe(key);
  });

  it("shares a preference scope across user-name case and blanks", () => {
    expect(preferenceScope("https://A.id/", " Kasir ")).toBe("https://a.id::kasir");
    expect(preferenceScope("https://a.id", "KASIR")).toBe("https://a.id::kasir");
    expect(preferenceScope("https://a.id", "  ")).toBe("https://a.id::default");
  });
});

let host: FakeDesktop;
beforeEach(() => {
  localStorage.clear();
  resetConnectionsForTests();
  host = installFakeDesktop();
});
afterEach(() => host.remove());

const DB = "sqlite:ruvel-pos.db";

/** The app starting again on the same database file. */
function restart() {
  resetConnectionsForTests();
}

describe("cart snapshots and preferences on SQLite", () => {
  it("upserts one snapshot per shop, shared by cashiers and host spellings, across restarts", async () => {
    const { files } = await serveSqlite(host);
    await saveCartSnapshot("https://Toko.id/", [{ id: 7, qty: 2 }], { id: 3, name: "Budi" });
    restart();
    expect(await loadCartSnapshot("https://toko.id")).toEqual({
      cart: [{ id: 7, qty: 2 }],
      customer: { id: 3, name: "Budi" },
    });

    // A finished sale empties the cart and drops the customer in the same row.
    await saveCartSnapshot("https://TOKO.id", [], null);
    expect(await loadCartSnapshot("https://toko.id/")).toEqual({ cart: [], customer: null });
    expect(
      rowsOf(files.get(DB)!, "SELECT scope, cart_json, customer_json FROM pos_cart_snapshots"),
    ).toEqual([{ scope: "https://toko.id", cart_json: "[]", customer_json: null }]);
    // Another shop keeps its own cart.
    expect(await loadCartSnapshot("https://lain.id")).toEqual({ cart: [], customer: null });
  });

  it("upgrades a database from before the customer column and keeps its cart", async () => {
    const old = await newDatabaseFile();
    old.run(`CREATE TABLE pos_cart_snapshots (
      scope TEXT PRIMARY KEY NOT NULL, cart_json TEXT NOT NULL, updated_at INTEGER NOT NULL)`);
    old.run("INSERT INTO pos_cart_snapshots VALUES ('https://toko.id', '[{\"id\":1}]', 1)");
    await serveSqlite(host, new Map([[DB, old]]));

    expect(await loadCartSnapshot("https://TOKO.id/")).toEqual({
      cart: [{ id: 1 }],
      customer: null,
    });
    expect(rowsOf(old, "PRAGMA table_info(pos_cart_snapshots)").map((c) => c.name)).toContain(
      "customer_json",
    );
    await saveCartSnapshot("https://toko.id", [{ id: 1 }, { id: 2 }], { id: 9 });
    restart();
    expect(await loadCartSnapshot("https://toko.id")).toEqual({
      cart: [{ id: 1 }, { id: 2 }],
      customer: { id: 9 },
    });
    // The extras column is added too and goes with the same row.
    const extras = { openOrder: "12", pendingSale: { key: "desktop-sale-x" } };
    await saveCartSnapshot("https://toko.id", [{ id: 1 }], { id: 9 }, extras);
    restart();
    expect(await loadCartSnapshot("https://toko.id")).toEqual({
      cart: [{ id: 1 }],
      customer: { id: 9 },
      extras,
    });
    await saveCartSnapshot("https://toko.id", [], null, {});
    expect((await loadCartSnapshot("https://toko.id")).extras).toBeUndefined();
  });

  it("loads never fail: an unopenable database and a damaged row give empty results", async () => {
    host.handle("sql:load", () => {
      throw "unable to open database file";
    });
    expect(await loadCartSnapshot("https://toko.id")).toEqual({ cart: [], customer: null });
    expect(await loadPreferences("https://toko.id", "kasir")).toEqual({
      warehouseId: "",
      billerId: "",
    });
    expect(await loadCatalog("https://toko.id", 1)).toEqual([]);
    // The failed open is remembered, and saves report it.
    await expect(saveCartSnapshot("https://toko.id", [])).rejects.toThrow(
      "unable to open database file",
    );
    // One open per connection, not one per operation.
    expect(host.commands("sql:load")).toHaveLength(2);

    restart();
    const { files } = await serveSqlite(host);
    await saveCatalog("https://toko.id", 1, [{ id: 1 }]);
    await saveCartSnapshot("https://toko.id", [{ id: 1 }], { id: 2 });
    files.get(DB)!.run("UPDATE pos_product_catalog SET products_json = '[{'");
    files.get(DB)!.run("UPDATE pos_cart_snapshots SET cart_json = 'x', customer_json = '{'");
    expect(await loadCatalog("https://toko.id", 1)).toEqual([]);
    expect(await loadCartSnapshot("https://toko.id")).toEqual({ cart: [], customer: null });
  });

  it("keeps preferences per shop and user key, NULL for empty ids, the last write winning", async () => {
    const { files } = await serveSqlite(host);
    await savePreferences("https://toko.id", "Kasir", { warehouseId: "2", billerId: "5" });
    await savePreferences("https://toko.id", " KASIR ", { warehouseId: "3", billerId: "" });
    await savePreferences("https://toko.id", "", { warehouseId: "8", billerId: "8" });
    expect(
      rowsOf(
        files.get(DB)!,
        "SELECT scope, warehouse_id, biller_id FROM pos_user_preferences ORDER BY scope",
      ),
    ).toEqual([
      { scope: "https://toko.id::default", warehouse_id: "8", biller_id: "8" },
      { scope: "https://toko.id::kasir", warehouse_id: "3", biller_id: null },
    ]);
    restart();
    expect(await loadPreferences("https://TOKO.id/", "kasir")).toEqual({
      warehouseId: "3",
      billerId: "",
    });
    expect(await loadPreferences("https://toko.id", "  ")).toEqual({
      warehouseId: "8",
      billerId: "8",
    });
    expect(await loadPreferences("https://toko.id", "lain")).toEqual({
      warehouseId: "",
      billerId: "",
    });
  });
});

describe("catalogue and thumbnails on SQLite", () => {
  it("keeps one product list per shop and warehouse, replaced by the next save", async () => {
    await serveSqlite(host);
    const fresh = [{ id: 1, name: "Kopi", featured: true }];
    await saveCatalog("https://toko.id", 1, [{ id: 1, name: "Kopi lama" }]);
    await saveCatalog("https://Toko.id/", "1", fresh);
    await saveCatalog("https://toko.id", 2, [{ id: 2 }]);
    restart();
    expect(await loadCatalog("https://toko.id", "1")).toEqual(fresh);
    expect(await loadCatalog("https://toko.id", 2)).toEqual([{ id: 2 }]);
    expect(await loadCatalog("https://toko.id", 3)).toEqual([]);
    expect(await loadCatalog("https://lain.id", 1)).toEqual([]);
  });

  it("stores fetched pictures per shop and replaces a picture fetched again", async () => {
    await serveSqlite(host);
    let version = 0;
    host.handle(
      "fetch_image",
      ({ url }) => `data:image/png;base64,${++version}${String(url).length}`,
    );
    const url = "https://toko.id/assets/thumbsmini/kopi.png";
    await cacheThumbnail("https://toko.id", url);
    const second = await cacheThumbnail("https://TOKO.id/", url);
    await cacheThumbnail("https://lain.id", "https://lain.id/assets/thumbsmini/teh.png");
    restart();
    expect([...(await loadThumbnails("https://toko.id"))]).toEqual([[url, second]]);
    expect(second).toMatch(/^data:image\/png;base64,2/);
  });
});

describe("browser mode", () => {
  beforeEach(() => host.remove());

  it("reads an older bare-list cart with no customer", async () => {
    localStorage.setItem("ruvel-pos-cart:https://toko.id", '[{"id":1}]');
    expect(await loadCartSnapshot("https://toko.id/")).toEqual({
      cart: [{ id: 1 }],
      customer: null,
    });
  });

  it("round-trips cart, preferences and catalogue in local storage", async () => {
    await saveCartSnapshot("https://toko.id", [{ id: 2 }], null);
    await savePreferences("https://toko.id", "kasir", { warehouseId: "1", billerId: "3" });
    expect(await loadCartSnapshot("https://toko.id")).toEqual({
      cart: [{ id: 2 }],
      customer: null,
    });
    expect(localStorage.getItem("ruvel-pos-preferences:https://toko.id::kasir")).toBe(
      '{"warehouseId":"1","billerId":"3"}',
    );
    expect(await cacheThumbnail("https://toko.id", "https://toko.id/x.png")).toBe(
      "https://toko.id/x.png",
    );
  });
});

describe("thumbnailUrl", () => {
  const host = "https://toko.id";
  it.each([
    [
      { image_url: "https://cdn.lain.id/uploads/Kopi%20Susu.jpg" },
      `${host}/assets/thumbsmini/Kopi%20Susu.jpg`,
    ],
    [{ image: "kopi.png" }, `${host}/assets/thumbsmini/kopi.png`],
    [
      { image_url: "<img class='p' src='uploads/teh manis.png'>" },
      `${host}/assets/thumbsmini/teh%20manis.png`,
    ],
    [{ image_url: "https://cdn.lain.id/uploads/" }, ""],
    [{ image_url: "  " }, ""],
    [{ image_url: "bad%zz.png" }, `${host}/assets/thumbsmini/bad%25zz.png`],
  ])("%j → %j", (product, expected) => {
    expect(thumbnailUrl(product, `${host}/`)).toBe(expected);
  });

  it("is empty without a host", () => {
    expect(thumbnailUrl({ image: "a.png" }, "")).toBe("");
  });

  it("takes the first src attribute of a fragment, in any letter case", () => {
    const product = { image_url: '<img SRC="a/first.png"><img src="b/second.png">' };
    expect(thumbnailUrl(product, host)).toBe(`${host}/assets/thumbsmini/first.png`);
  });
});

describe("prefetchThumbnails", () => {
  it("fetches missing pictures in batches of 6 and skips failures", async () => {
    await serveSqlite(host);
    let running = 0;
    let most = 0;
    host.handle("fetch_image", async ({ url }) => {
      running++;
      most = Math.max(most, running);
      await new Promise((done) => setTimeout(done, 1));
      running--;
      if (String(url).endsWith("p3.png")) throw "404";
      return `data:image/png;base64,${String(url).slice(-6)}`;
    });
    const products = Array.from({ length: 14 }, (_, i) => ({ image: `p${i % 13}.png` }));
    await prefetchThumbnails(products, "https://toko.id");
    const fetched = host.commands("fetch_image").map((args) => args.url);
    expect(fetched).toHaveLength(13);
    expect(most).toBe(6);
    expect(thumbnailMap.get("https://toko.id/assets/thumbsmini/p0.png")).toMatch(/^data:/);
    expect(thumbnailMap.has("https://toko.id/assets/thumbsmini/p3.png")).toBe(false);

    // The next prefetch asks only for what is still missing.
    await prefetchThumbnails(products, "https://toko.id");
    expect(
      host
        .commands("fetch_image")
        .slice(13)
        .map((args) => args.url),
    ).toEqual(["https://toko.id/assets/thumbsmini/p3.png"]);
  });
});
