import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { SalesFilter as QueryFilter } from "../../core/api/history";
import { useChromeStore } from "../../core/state/chrome";
import { useConfigStore } from "../../core/state/config";
import { useSessionStore } from "../../core/state/session";
import {
  applyFilter,
  historyDeps,
  loadMoreSales,
  loadSales,
  reloadSales,
  shareInvoice,
} from "./historyActions";
import { currentVisibleRows, setFilterField, setSearchText, useHistory } from "./historyState";
import { filterNotApplied, initialFilter } from "./salesModel";
import type { ShareDeps } from "./shareInvoice";

const original = { ...historyDeps };
const queries: QueryFilter[] = [];
let pages: Array<unknown[] | Error>;

// Newest first: `count` sales counting down from id `from`.
const sales = (from: number, count: number) =>
  Array.from({ length: count }, (_, i) => ({
    id: from - i,
    reference_no: `SL/${from - i}`,
    grand_total: 1000,
    paid: 1000,
  }));
const toast = () => useChromeStore.getState().toast.message;

beforeEach(() => {
  queries.length = 0;
  useSessionStore.setState({ session: { host: "https://toko.id", token: "t" } });
  useConfigStore.setState({ warehouseId: "1" });
  const start = initialFilter();
  useHistory.setState({ filter: start, applied: start, rows: [], page: 1, hasMore: false });
  historyDeps.listSales = (_session, filter) => {
    queries.push(filter ?? {});
    const next = pages.shift() ?? [];
    return next instanceof Error ? Promise.reject(next) : Promise.resolve(next as never);
  };
  useChromeStore.getState().clearToast();
});

afterEach(() => {
  Object.assign(historyDeps, original);
});

describe("loading sales", () => {
  it("pages on with the applied query, never listing a sale twice", async () => {
    pages = [sales(124, 25), sales(100, 25), []];
    await loadSales();
    expect(useHistory.getState().hasMore).toBe(true);
    // Typed text and a changed date count only at the next first page.
    setSearchText("SL/12");
    setFilterField("startDate", "2020-01-01");
    // A sale stored meanwhile shifts page 2 by one: sale 100 comes again.
    await loadMoreSales();
    expect(queries[1]).toMatchObject({ page: 2, search: "", startDate: queries[0].startDate });
    expect(queries[1].startDate).not.toBe("2020-01-01");
    const ids = useHistory.getState().rows.map((row) => row.id);
    expect(ids).toHaveLength(49);
    expect(new Set(ids).size).toBe(49);
    // Only the loaded rows are filtered by the typed text.
    expect(currentVisibleRows().map((row) => row.id)).toEqual([124, 123, 122, 121, 120]);
    await loadMoreSales();
    expect(useHistory.getState().hasMore).toBe(false);
    expect(queries).toHaveLength(3);
  });

  it("asks with dates and statuses only once they are applied", async () => {
    pages = [[], []];
    setFilterField("paymentStatus", "unpaid");
    setFilterField("startDate", "2026-12-01");
    await loadSales();
    expect(queries[0]).toMatchObject({ paymentStatus: "all", warehouseId: "1" });
    await applyFilter();
    expect(queries[1]).toMatchObject({ paymentStatus: "unpaid", startDate: "2026-12-01", page: 1 });
  });

  it("marks the bar until its values are what the list was loaded with", async () => {
    const notApplied = () =>
      filterNotApplied(useHistory.getState().filter, useHistory.getState().applied);
    pages = [sales(60, 25), sales(60, 25), new Error("Server sibuk."), sales(35, 25), sales(9, 5)];
    await loadSales();
    setFilterField("saleStatus", "returned");
    expect(notApplied()).toBe(true);
    // "Muat ulang" (and reopening the panel) keeps the applied filter.
    await reloadSales();
    expect(queries[1]).toMatchObject({ saleStatus: "all" });
    expect(notApplied()).toBe(true);
    // A failed apply leaves the old rows listed, so the mark stays and the
    // next page is still that of the listed query.
    await applyFilter();
    expect(notApplied()).toBe(true);
    await loadMoreSales();
    expect(queries[3]).toMatchObject({ page: 2, saleStatus: "all" });
    await applyFilter();
    expect(queries[4]).toMatchObject({ page: 1, saleStatus: "returned" });
    expect(notApplied()).toBe(false);
  });

  it("keeps the list when a load fails", async () => {
    pages = [sales(3, 3), new Error("Server sibuk.")];
    await loadSales();
    await loadSales();
    expect(useHistory.getState().rows).toHaveLength(3);
    expect(toast()).toBe("Server sibuk.");
    expect(useHistory.getState().loading).toBe(false);
  });
});

describe("sharing the invoice link", () => {
  const sale = { id: 5, reference_no: "SL/5" };
  let copied: string[];
  function deps(change: Partial<ShareDeps>): ShareDeps {
    return {
      share: () => null,
      writeClipboard: async (text) => void copied.push(text),
      copyByCommand: () => false,
      ...change,
    };
  }
  beforeEach(() => {
    copied = [];
    historyDeps.getSaleInvoiceUrl = () =>
      Promise.resolve({ invoice_url: " https://toko.id/invoice/ab12 ", reference_no: "SL/5" });
  });

  it("copies the link without a share facility", async () => {
    expect(await shareInvoice(sale, deps({}))).toBe("copied");
    expect(copied).toEqual(["https://toko.id/invoice/ab12"]);
    expect(toast()).toBe("Tautan invoice berhasil disalin.");
    expect(useHistory.getState().sharingId).toBeNull();
  });

  it("falls back to the copy command when the clipboard refuses", async () => {
    const refused = deps({
      writeClipboard: () => Promise.reject(new Error("denied")),
      copyByCommand: (text) => copied.push(text) > 0,
    });
    expect(await shareInvoice(sale, refused)).toBe("copied");
    expect(copied).toEqual(["https://toko.id/invoice/ab12"]);
  });

  it("reports a copy that nothing carried out as a failure", async () => {
    const refused = deps({ writeClipboard: () => Promise.reject(new Error("denied")) });
    expect(await shareInvoice(sale, refused)).toBeNull();
    expect(toast()).toBe("Gagal membagikan invoice.");
  });

  it("says nothing when the cashier cancels the share", async () => {
    const cancel = Object.assign(new Error("cancel"), { name: "AbortError" });
    const shared: unknown[] = [];
    const sharing = deps({
      share: () => (data) => {
        shared.push(data);
        return Promise.reject(cancel);
      },
    });
    expect(await shareInvoice(sale, sharing)).toBe("cancelled");
    expect(shared).toEqual([
      { title: "Invoice SL/5", text: "Invoice SL/5", url: "https://toko.id/invoice/ab12" },
    ]);
    expect(copied).toEqual([]);
    expect(toast()).toBe("");
  });

  it("refuses an answer without a link", async () => {
    historyDeps.getSaleInvoiceUrl = () => Promise.resolve({ invoice_url: "  " });
    expect(await shareInvoice(sale, deps({}))).toBeNull();
    expect(toast()).toBe("URL invoice tidak ditemukan.");
  });
});
