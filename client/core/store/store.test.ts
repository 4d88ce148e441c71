// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakeDesktop, type FakeDesktop } from "../testing/fakeDesktop";
import { resetConnectionsForTests } from "./database";
import {
  cacheThumbnail,
  loadCartSnapshot,
  loadCatalog,
  loadPreferences,
  saveCartSnapshot,
  savePreferences,
} from "./localStore";
import { cartScope, hostKey, preferenceScope } from "./scopes";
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

// A SQL facility that keeps rows per table and scope, enough for the statements here.
function fakeSql(host: FakeDesktop, options: { alterFails?: boolean } = {}) {
  const statements: string[] = [];
  const rows = new Map<string, Record<string, unknown>>();
  host.handle("sql:load", () => "sqlite:ruvel-pos.db");
  host.handle("sql:execute", ({ query, values }) => {
    const sql = String(query);
    statements.push(sql);
    if (sql.startsWith("ALTER TABLE") && options.alterFails) {
      throw "duplicate column name: customer_json";
    }
    const v = values as unknown[];
    if (sql.includes("INTO pos_cart_snapshots")) {
      rows.set(`cart:${v[0]}`, { cart_json: v[1], customer_json: v[2] });
    } else if (sql.includes("INTO pos_user_preferences")) {
      rows.set(`pref:${v[0]}`, { warehouse_id: v[1], biller_id: v[2] });
    } else if (sql.includes("INTO pos_product_thumbnails")) {
      rows.set(`thumb:${v[0]}:${v[1]}`, { image_url: v[1], data_url: v[2] });
    }
    return { rowsAffected: 1, lastInsertId: 0 };
  });
  host.handle("sql:select", ({ query, values }) => {
    const sql = String(query);
    const v = values as unknown[];
    if (sql.includes("pos_cart_snapshots")) return [rows.get(`cart:${v[0]}`)].filter(Boolean);
    if (sql.includes("pos_user_preferences")) return [rows.get(`pref:${v[0]}`)].filter(Boolean);
    if (sql.includes("pos_product_thumbnails")) {
      return [...rows.entries()]
        .filter(([key]) => key.startsWith(`thumb:${v[0]}:`))
        .map(([, row]) => row);
    }
    return [];
  });
  return { statements, rows };
}

let host: FakeDesktop;
beforeEach(() => {
  localStorage.clear();
  resetConnectionsForTests();
  host = installFakeDesktop();
});
afterEach(() => host.remove());

describe("cart snapshots and preferences on SQLite", () => {
  it("creates the tables, upgrades an old database and reads its rows with no customer", async () => {
    const sql = fakeSql(host, { alterFails: true });
    sql.rows.set("cart:https://toko.id", { cart_json: '[{"id":1}]', customer_json: null });
    expect(await loadCartSnapshot("https://TOKO.id/")).toEqual({
      cart: [{ id: 1 }],
      customer: null,
    });
    expect(sql.statements[0]).toMatch(/^CREATE TABLE IF NOT EXISTS pos_cart_snapshots/);
    expect(sql.statements[1]).toBe("ALTER TABLE pos_cart_snapshots ADD COLUMN customer_json TEXT");
    expect(sql.statements[2]).toMatch(/^CREATE TABLE IF NOT EXISTS pos_user_preferences/);
  });

  it("shares one cart between cashiers and host spellings", async () => {
    fakeSql(host);
    await saveCartSnapshot("https://Toko.id/", [{ id: 7 }], { id: 3, name: "Budi" });
    expect(await loadCartSnapshot("https://toko.id")).toEqual({
      cart: [{ id: 7 }],
      customer: { id: 3, name: "Budi" },
    });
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
  });

  it("keeps preferences per shop and user key, NULL for empty ids", async () => {
    const sql = fakeSql(host);
    await savePreferences("https://toko.id", "Kasir", { warehouseId: "2", billerId: "" });
    expect(sql.rows.get("pref:https://toko.id::kasir")).toEqual({
      warehouse_id: "2",
      biller_id: null,
    });
    expect(await loadPreferences("https://TOKO.id/", " KASIR ")).toEqual({
      warehouseId: "2",
      billerId: "",
    });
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
    fakeSql(host);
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
