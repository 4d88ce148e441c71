// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Session } from "../../../core/api";
import { decodeProductRow, type ProductRow } from "../../../core/records/product";
import { useChromeStore } from "../../../core/state/chrome";
import { useSessionStore } from "../../../core/state/session";
import { useWorkStore } from "../../../core/state/work";
import { useCartUi } from "../../cart/model/cartState";
import { closeLineEditor, useLineEditor } from "../../editor/editorState";
import { addProductDeps, addProductToCart, askProductAhead } from "./addProduct";
import { useProductSearch } from "../state/searchState";

function deferred<T>() {
  let resolve: (value: T) => void = () => {};
  let reject: (reason: unknown) => void = () => {};
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

const session: Session = { host: "https://toko.id", token: "t" };
const units = [
  { unit_id: 1, unit_code: "pcs", konversi: 1, price: 3500, cost: 2800 },
  { unit_id: 3, unit_code: "dus", konversi: 40, price: 130000, cost: 112000 },
];
const product = decodeProductRow({ id: 11, name: "Indomie Goreng", unit: 1 }) as ProductRow;
const detailItem = { id: 11, name: "Indomie Goreng", unit: 1, available_units: units };
const stockRows = (quantity: number) => [{ product_id: 11, found: true, quantity }];

/** Deps whose answers the test releases one by one. */
function pendingDeps(mode: "direct" | "edit" = "direct") {
  const calls = {
    detail: [] as Array<ReturnType<typeof deferred<unknown>>>,
    prices: 0,
    stock: [] as Array<ReturnType<typeof deferred<unknown[]>>>,
  };
  const deps: typeof addProductDeps = {
    getProductDetail: vi.fn(() => {
      const answer = deferred<unknown>();
      calls.detail.push(answer);
      return answer.promise as never;
    }),
    getProductLastPrices: vi.fn(async () => {
      calls.prices += 1;
      return [];
    }),
    correctCart: vi.fn(() => {
      const answer = deferred<unknown[]>();
      calls.stock.push(answer);
      return answer.promise as never;
    }),
    mode: () => mode,
    sellingOffline: () => false,
    cachedDetail: () => undefined,
    rememberDetail: () => undefined,
    afterPaint: (work) => work(),
  };
  return { deps, calls };
}

const flush = () => new Promise((done) => setTimeout(done, 0));

beforeEach(() => {
  useSessionStore.setState({ phase: "signedIn", session });
  useWorkStore.setState({ cart: [], customer: { id: 5, name: "Warung Bu Ani" } });
  useCartUi.setState({ active: 2, pending: {} });
  useProductSearch.setState({
    text: "8991002101104",
    results: [],
    highlight: 0,
    origin: "catalog",
  });
  useChromeStore.getState().clearToast();
  closeLineEditor();
});

describe("adding a product", () => {
  it("asks for detail, last prices and stock at once, adds the line on top, then clears the search", async () => {
    const { deps, calls } = pendingDeps();
    useWorkStore.setState({ cart: [] });
    const done = addProductToCart(product, "pos", {}, deps);
    // The field keeps the code until the line is shown.
    expect(useProductSearch.getState()).toMatchObject({ text: "8991002101104", origin: "pos" });
    // All three are on their way before any has answered.
    expect(calls.detail).toHaveLength(1);
    expect(calls.stock).toHaveLength(1);
    expect(deps.getProductLastPrices).toHaveBeenCalledWith(session, 11, 5);
    calls.stock[0].resolve(stockRows(100));
    calls.detail[0].resolve(detailItem);
    await done;
    expect(useWorkStore.getState().cart).toHaveLength(1);
    expect(useProductSearch.getState().text).toBe("");
    expect(useCartUi.getState().active).toBe(0);
    expect(useChromeStore.getState().toast.message).toBe("Indomie Goreng · Jumlah 1");
  });

  it("two quick scans of one product make one line of 2, whichever answers first", async () => {
    const { deps, calls } = pendingDeps();
    const first = addProductToCart(product, "pos", {}, deps);
    const second = addProductToCart(product, "pos", {}, deps);
    calls.detail[1].resolve(detailItem);
    calls.stock[1].resolve(stockRows(1));
    await second;
    calls.detail[0].resolve(detailItem);
    calls.stock[0].resolve(stockRows(1));
    await first;
    const cart = useWorkStore.getState().cart;
    expect(cart).toHaveLength(1);
    expect(cart[0].qty).toBe(2);
    expect(useChromeStore.getState().toast.message).toBe(
      "Indomie Goreng · Jumlah 2 · stok tidak mencukupi.",
    );
  });

  it("merges into the cart as it is when the answers arrive", async () => {
    const { deps, calls } = pendingDeps();
    const adding = addProductToCart(product, "pos", {}, deps);
    // Another line arrives while this one is on its way.
    const other = decodeProductRow({ id: 12, name: "Teh Botol" }) as ProductRow;
    const { deps: otherDeps, calls: otherCalls } = pendingDeps();
    const addingOther = addProductToCart(other, "pos", {}, otherDeps);
    otherCalls.detail[0].resolve({ id: 12, name: "Teh Botol", price: 5000 });
    otherCalls.stock[0].resolve([]);
    await addingOther;
    calls.detail[0].resolve(detailItem);
    calls.stock[0].resolve([]);
    await adding;
    expect(useWorkStore.getState().cart.map((line) => line.id)).toEqual([11, 12]);
  });

  it.each([
    [
      "the detail",
      "detail",
      new Error("Detail produk tidak ditemukan."),
      "Detail produk tidak ditemukan.",
    ],
    ["the stock check", "stock", "socket closed", "Gagal memuat detail produk."],
  ] as const)(
    "a failure of %s adds nothing and says why",
    async (_name, which, reason, message) => {
      const { deps, calls } = pendingDeps();
      const adding = addProductToCart(product, "pos", {}, deps);
      if (which === "detail") {
        calls.detail[0].reject(reason);
        calls.stock[0].resolve([]);
      } else {
        calls.detail[0].resolve(detailItem);
        calls.stock[0].reject(reason);
      }
      await adding;
      expect(useWorkStore.getState().cart).toEqual([]);
      expect(useChromeStore.getState().toast.message).toBe(message);
    },
  );

  it("a last-price failure counts as none", async () => {
    const { deps, calls } = pendingDeps();
    deps.getProductLastPrices = vi.fn(() => Promise.reject(new Error("down")));
    const adding = addProductToCart(product, "pos", {}, deps);
    calls.detail[0].resolve(detailItem);
    calls.stock[0].resolve([]);
    await adding;
    expect(useWorkStore.getState().cart[0].available_units[0].last_customer_price).toBeNull();
  });

  it("does nothing without a signed-in cashier", async () => {
    useSessionStore.setState({ phase: "signedOut", session: null });
    const { deps } = pendingDeps();
    await addProductToCart(product, "pos", {}, deps);
    expect(deps.getProductDetail).not.toHaveBeenCalled();
  });

  it.each([
    ["only the scanned code", "8991002101104", "", false],
    ["the start of a next scan typed meanwhile", "899100210110489930", "89930", false],
    ["a field changed to something else", "89930021", "89930021", false],
    // Enter took the code out already: the same code typed again is the next scan.
    ["nothing when Enter ended the code", "8991002101104", "8991002101104", true],
  ])("takes out of the field %s once the line is shown", async (_case, typed, left, ended) => {
    const { deps, calls } = pendingDeps();
    document.body.innerHTML = '<input name="product-search">';
    const field = document.querySelector("input") as HTMLInputElement;
    const options = { searchedText: "8991002101104", leaveField: ended };
    const adding = addProductToCart(product, "pos", options, deps);
    field.value = typed;
    useProductSearch.setState({ text: typed });
    calls.detail[0].resolve(detailItem);
    calls.stock[0].resolve([]);
    await adding;
    expect([field.value, useProductSearch.getState().text]).toEqual([left, left]);
    document.body.innerHTML = "";
  });

  it("a failed add empties the field too", async () => {
    const { deps, calls } = pendingDeps();
    const adding = addProductToCart(product, "pos", { searchedText: "8991002101104" }, deps);
    calls.detail[0].reject(new Error("down"));
    calls.stock[0].resolve([]);
    await adding;
    expect(useProductSearch.getState().text).toBe("");
  });

  it.each([
    ["uses them when they are this pick's", () => {}, 1],
    [
      "asks again when the customer changed meanwhile",
      () => useWorkStore.setState({ customer: { id: 6 } }),
      2,
    ],
  ])("answers asked ahead of the search: %s", async (_case, meanwhile, asked) => {
    const { deps, calls } = pendingDeps();
    const ahead = askProductAhead(11, deps);
    meanwhile();
    const adding = addProductToCart(product, "pos", { ahead }, deps);
    expect(calls.detail).toHaveLength(asked);
    for (const answer of calls.detail) answer.resolve(detailItem);
    for (const answer of calls.stock) answer.resolve(stockRows(100));
    await adding;
    expect(useWorkStore.getState().cart).toHaveLength(1);
  });

  it("in edit mode opens the editor once for the same code scanned twice, and adds nothing", async () => {
    const { deps, calls } = pendingDeps("edit");
    const first = addProductToCart(product, "catalog", {}, deps);
    const second = addProductToCart(product, "catalog", {}, deps);
    await second;
    expect(calls.detail).toHaveLength(1);
    calls.detail[0].resolve(detailItem);
    calls.stock[0].resolve([]);
    await first;
    expect(useLineEditor.getState()).toMatchObject({ isNew: true, origin: "catalog" });
    expect(useLineEditor.getState().line?.id).toBe(11);
    expect(useWorkStore.getState().cart).toEqual([]);
    // Free again once the call has ended.
    const third = addProductToCart(product, "catalog", {}, deps);
    expect(calls.detail).toHaveLength(2);
    calls.detail[1].resolve(detailItem);
    calls.stock[1].resolve([]);
    await third;
    await flush();
  });
});

describe("adding a product while selling offline", () => {
  // A cached catalogue row (its card shows stock 1) and the detail kept from an online pick.
  const cachedRow = decodeProductRow({
    id: 11,
    name: "Indomie Goreng",
    unit: 1,
    product_unit_code: "pcs",
    unit_name: "Pcs",
    unit_price: 3500,
    available_stock: 1,
  }) as ProductRow;
  const cartonRow = decodeProductRow({ ...cachedRow, unit: 3, unit_price: 130000 }) as ProductRow;

  function offlineDeps(detail?: Record<string, unknown>) {
    const { deps } = pendingDeps();
    deps.sellingOffline = () => true;
    deps.cachedDetail = vi.fn(() => detail);
    deps.rememberDetail = vi.fn();
    return deps;
  }

  it.each([
    ["with its cached detail, the scanned unit", cartonRow, detailItem, [3, "dus", 130000, 112000]],
    ["with its cached detail, the sale unit", cachedRow, detailItem, [1, "pcs", 3500, 2800]],
    ["without a cached detail, the row's own unit", cachedRow, undefined, [1, "Pcs", 3500, 0]],
  ])(
    "builds the line from the cache, asking the server nothing: %s",
    async (_case, row, detail, unit) => {
      const deps = offlineDeps(detail);
      useWorkStore.setState({ cart: [] });
      await addProductToCart(row, "pos", {}, deps);
      const [line] = useWorkStore.getState().cart;
      expect([line.unitId, line.unit, line.salePrice, line.cost_price]).toEqual(unit);
      expect(line.available_stock).toBe(1);
      expect(line.available_units[0].last_customer_price).toBeNull();
      expect(deps.getProductDetail).not.toHaveBeenCalled();
      expect(deps.correctCart).not.toHaveBeenCalled();
      expect(deps.getProductLastPrices).not.toHaveBeenCalled();
    },
  );

  it("warns when the cart holds more than the cached stock", async () => {
    const deps = offlineDeps(detailItem);
    await addProductToCart(cachedRow, "pos", {}, deps);
    await addProductToCart(cachedRow, "pos", {}, deps);
    expect(useWorkStore.getState().cart[0].qty).toBe(2);
    expect(useChromeStore.getState().toast.message).toBe(
      "Indomie Goreng · Jumlah 2 · stok tidak mencukupi.",
    );
  });

  it("online, keeps the detail the server gave; unanswered as the till goes offline, uses the cache", async () => {
    const { deps, calls } = pendingDeps();
    let offline = false;
    deps.sellingOffline = () => offline;
    deps.cachedDetail = () => detailItem;
    deps.rememberDetail = vi.fn();
    const online = addProductToCart(cachedRow, "pos", {}, deps);
    calls.detail[0].resolve(detailItem);
    calls.stock[0].resolve(stockRows(100));
    await online;
    expect(deps.rememberDetail).toHaveBeenCalledExactlyOnceWith(session.host, "", detailItem);

    const cut = addProductToCart(cachedRow, "pos", {}, deps);
    offline = true;
    calls.detail[1].reject(new Error("Koneksi API gagal: Connection refused"));
    calls.stock[1].reject(new Error("Koneksi API gagal: Connection refused"));
    await cut;
    expect(useWorkStore.getState().cart[0].qty).toBe(2);
    expect(deps.rememberDetail).toHaveBeenCalledOnce();
  });
});
