import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { HoldSubmission } from "../../core/api";
import { runSessionResets } from "../../core/frame/sessionReset";
import { decodeOpenOrderItems, decodeOpenOrderRows } from "../../core/records/openOrder";
import { useChromeStore } from "../../core/state/chrome";
import { useOfflineStore } from "../../core/status/offline";
import { useConfigStore } from "../../core/state/config";
import { useSessionStore } from "../../core/state/session";
import { useWorkStore } from "../../core/state/work";
import { testLine } from "../cart/model/testLines";
import { stockCheckDeps } from "../cart/model/stockCheck";
import { correctCartNow, correctionMessage } from "../checkout/cartCorrection";
import { loadedOpenOrderId, setLoadedOpenOrder } from "../cart/model/openOrderLink";
import {
  askDeleteOpenOrder,
  chooseOpenOrder,
  confirmDeleteOpenOrder,
  followOpenOrderLink,
  holdCart,
  holdKey,
  loadOpenOrder,
  openOpenOrders,
  openOrderDeps,
  openOrderLines,
  useOpenOrders,
} from "./openOrdersState";

const original = { ...openOrderDeps };
const originalStock = { ...stockCheckDeps };
const holds: Array<{ hold: HoldSubmission; key: string }> = [];
let holdAnswer: () => Promise<Record<string, unknown>>;
let stopLink: () => void;

const toast = () => useChromeStore.getState().toast.message;

beforeEach(() => {
  holds.length = 0;
  holdKey.drop();
  stopLink = followOpenOrderLink();
  useSessionStore.setState({ session: { host: "https://toko.id", token: "t" } });
  useConfigStore.setState({
    config: {
      warehouses: [{ id: 1, name: "Gudang Utama" }],
      billers: [{ id: 2, name: "Ruvel Mart" }],
    },
    warehouseId: "1",
    billerId: "2",
  });
  useWorkStore.setState({
    customer: { id: 7, company: "Warung Bu Sri" },
    note: "",
    staffNote: "x",
  });
  useWorkStore.getState().setCart([testLine()]);
  holdAnswer = () => Promise.resolve({ success: true });
  openOrderDeps.holdSale = (_s, hold, key) => {
    holds.push({ hold, key });
    return holdAnswer();
  };
  useOpenOrders.setState({ rows: [], listOpen: false, busy: false, deleteId: "", replaceId: "" });
});

afterEach(() => {
  Object.assign(openOrderDeps, original);
  Object.assign(stockCheckDeps, originalStock);
  stopLink();
  setLoadedOpenOrder("");
});

describe("hold", () => {
  it("is refused without a chosen biller", async () => {
    useConfigStore.setState({ billerId: "" });
    await holdCart();
    expect(holds).toHaveLength(0);
    expect(toast()).toBe("Customer, gudang, biller, dan cart harus tersedia.");
  });

  it("is refused while selling offline, keeping the cart and notes", async () => {
    useOfflineStore.setState({ modeOn: true });
    useChromeStore.setState({ status: "offline" });
    try {
      useWorkStore.getState().setNote("Ambil sore");
      await holdCart();
      expect(holds).toHaveLength(0);
      expect(toast()).toBe("Tidak tersedia saat offline.");
      expect(useWorkStore.getState()).toMatchObject({ note: "Ambil sore", staffNote: "x" });
      expect(useWorkStore.getState().cart).toHaveLength(1);
    } finally {
      useOfflineStore.setState({ modeOn: false });
      useChromeStore.setState({ status: "online" });
    }
  });

  it("uses the customer's name as the note, names warehouse and biller, and empties the cart", async () => {
    setLoadedOpenOrder("4");
    await holdCart();
    expect(holds[0].hold).toMatchObject({
      note: "Warung Bu Sri",
      customerName: "Warung Bu Sri",
      warehouseName: "Gudang Utama",
      billerName: "Ruvel Mart",
    });
    expect(useWorkStore.getState().cart).toEqual([]);
    expect(useWorkStore.getState().customer).toMatchObject({ id: 7 });
    expect(loadedOpenOrderId()).toBe("");
  });

  it("a retry after a lost answer reuses the key while unchanged", async () => {
    holdAnswer = () => Promise.reject(new Error("Koneksi terputus"));
    await holdCart();
    await holdCart();
    expect(holds[1].key).toBe(holds[0].key);
    expect(holds[0].key).toMatch(/^desktop-hold-/);
    useWorkStore.getState().setNote("Ambil sore");
    await holdCart();
    expect(holds[2].key).not.toBe(holds[0].key);
    expect(useWorkStore.getState().cart).toHaveLength(1);
  });
});

describe("open orders", () => {
  const items = [
    {
      product_id: 10,
      product_name: "Aqua",
      quantity: "2",
      real_unit_price: "3000",
      product_unit_id: 5,
    },
    { product_id: 11, product_name: "Teh", quantity: "1", unit_price: "4000" },
    { product_id: 12, quantity: "3", unit_price: "1000", item_discount: "100" },
  ];

  it("turns items into lines, the first item at the bottom", () => {
    const lines = openOrderLines(decodeOpenOrderItems(items), "9");
    expect(lines.map((line) => line.cartId)).toEqual([
      "open-9-12-unit",
      "open-9-11-unit",
      "open-9-10-5",
    ]);
    expect(lines[2]).toMatchObject({ qty: 2, salePrice: 3000, unit: "pcs", displayName: "Aqua" });
    expect(lines[0]).toMatchObject({ displayName: "Produk", discount: 100, konversi: 1 });
  });

  it.each([
    ["an empty real price", { real_unit_price: "", unit_price: "4000" }, { salePrice: 4000 }],
    ["an unreadable item discount", { item_discount: "x", discount: "250" }, { discount: 250 }],
    ["a unit conversion of 0", { konversi: "0" }, { konversi: 1 }],
    ["an unreadable quantity", { quantity: "dua" }, { qty: 1 }],
  ])("a line from an item with %s takes the next rule", (_name, fields, expected) => {
    const [line] = openOrderLines(decodeOpenOrderItems([{ product_id: 1, ...fields }]), "9");
    expect(line).toMatchObject(expected);
  });

  it("loading over a non-empty cart asks first; loading sets the link and the customer", async () => {
    openOrderDeps.getOpenOrder = () =>
      Promise.resolve({
        success: true,
        sale: { id: 9, customer_id: 3, customer_name: "Pak Budi", warehouse_id: 1, note: "n" },
        items,
      });
    chooseOpenOrder("9");
    expect(useOpenOrders.getState().replaceId).toBe("9");
    await loadOpenOrder("9");
    expect(useWorkStore.getState().cart).toHaveLength(3);
    expect(loadedOpenOrderId()).toBe("9");
    expect(useWorkStore.getState().customer).toMatchObject({ id: 3, name: "Pak Budi" });
    expect(toast()).toBe("Open Order #9 dimuat ke cart.");
  });

  it("deleting the loaded order drops the link", async () => {
    setLoadedOpenOrder("9");
    useOpenOrders.setState({ rows: decodeOpenOrderRows([{ id: 9 }, { id: 8 }]) });
    openOrderDeps.deleteOpenOrder = () => Promise.resolve({ success: true });
    askDeleteOpenOrder("9");
    await confirmDeleteOpenOrder();
    expect(useOpenOrders.getState().rows).toEqual(decodeOpenOrderRows([{ id: 8 }]));
    expect(loadedOpenOrderId()).toBe("");
  });

  it("a reopened list shows its loading text, not the rows of the last opening", async () => {
    useOpenOrders.setState({ rows: decodeOpenOrderRows([{ id: 4, suspend_note: "Kemarin" }]) });
    let answer: (rows: unknown) => void = () => undefined;
    openOrderDeps.listOpenOrders = () => new Promise((resolve) => (answer = resolve as never));
    const opening = openOpenOrders();
    expect(useOpenOrders.getState()).toMatchObject({ listOpen: true, busy: true, rows: [] });
    answer([{ id: 6 }]);
    await opening;
    expect(useOpenOrders.getState()).toMatchObject({ busy: false, rows: [{ id: 6 }] });
  });

  it.each([
    ["an emptied cart", () => useWorkStore.getState().setCart([]), ""],
    [
      "re-authentication",
      () => runSessionResets({ kind: "reauth", previousShop: "a", shop: "a" }),
      "9",
    ],
    [
      "a shop change",
      () => runSessionResets({ kind: "shopChange", previousShop: "a", shop: "b" }),
      "",
    ],
  ])("the link after %s: %j", (_name, change, expected) => {
    setLoadedOpenOrder("9");
    change();
    expect(loadedOpenOrderId()).toBe(expected);
  });
});

describe("cart correction report", () => {
  it.each([
    [0, 0, 0, "Koreksi selesai. Stok dan HPP seluruh cart sudah terbaru."],
    [1, 1, 0, "Koreksi selesai: 1 bermasalah, 0 di bawah modal/HPP, 1 produk tidak ditemukan."],
    [0, 0, 2, "Koreksi selesai: 0 bermasalah, 2 di bawah modal/HPP."],
  ])("%d not found, %d danger, %d warning", (notFound, danger, warning, text) => {
    expect(correctionMessage(notFound, danger, warning)).toBe(text);
  });

  const gone = { found: false };
  it.each([
    [
      "a product the answer says is gone",
      [{ id: 1 }, { id: 2 }],
      [{ product_id: 1, ...gone }, { product_id: 2 }],
      "Koreksi selesai: 1 bermasalah, 0 di bawah modal/HPP, 1 produk tidak ditemukan.",
    ],
    [
      "one gone product in two units counts both lines",
      [{ id: 1 }, { id: 1, unitId: 2 }],
      [{ product_id: 1, ...gone }],
      "Koreksi selesai: 2 bermasalah, 0 di bawah modal/HPP, 2 produk tidak ditemukan.",
    ],
    [
      "an earlier mark on a line this answer leaves out",
      [{ id: 1, correctionMissing: true }, { id: 2 }],
      [{ product_id: 2 }],
      "Koreksi selesai: 1 bermasalah, 0 di bawah modal/HPP.",
    ],
    [
      "an earlier mark and an answer without rows",
      [{ id: 1, correctionMissing: true }],
      [],
      "Koreksi selesai: 1 bermasalah, 0 di bawah modal/HPP.",
    ],
    [
      "an earlier mark the answer clears",
      [{ id: 1, correctionMissing: true }],
      [{ product_id: 1 }],
      "Koreksi selesai. Stok dan HPP seluruh cart sudah terbaru.",
    ],
  ])("F5 with %s", async (_name, lines, rows, text) => {
    useWorkStore.getState().setCart(lines.map((fields) => testLine(fields)));
    stockCheckDeps.correctCart = () => Promise.resolve(rows);
    await correctCartNow();
    expect(toast()).toBe(text);
  });
});
