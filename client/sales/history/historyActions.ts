import {
  getPaymentAttachmentImage,
  getSaleDetail,
  getSaleInvoiceUrl,
  listSales,
  SALES_PAGE_SIZE,
} from "../../core/api/history";
import type { Id } from "../../core/api/encodings";
import type { Session } from "../../core/api/session";
import { latestWins } from "../../core/async/latestWins";
import { closePanel, openPanel } from "../../core/frame/windowChrome";
import { decodeSaleDetail } from "../../core/records/saleDetail";
import { decodeSaleListRows } from "../../core/records/saleList";
import { showToast, useChromeStore } from "../../core/state/chrome";
import { useConfigStore } from "../../core/state/config";
import { currentSession, stillCurrent } from "../../core/state/currentSession";
import { printSale, salePrinter } from "../checkout/printSale";
import { productSearchField } from "../search/state/focus";
import { anyPrinting, focusSalesSearch, useHistory } from "./historyState";
import { appendUnique, mayHaveMore, type SalesFilter } from "./salesModel";
import { shareInvoiceLink, shareDeps, type ShareOutcome } from "./shareInvoice";
import {
  DETAIL_FAILED,
  INVOICE_COPIED,
  LIST_FAILED,
  PROOF_DEFAULT_NAME,
  PROOF_FAILED,
} from "./texts";
import { failureText } from "../../core/api/failure";

export const historyDeps = {
  listSales,
  getSaleDetail,
  getSaleInvoiceUrl,
  getPaymentAttachmentImage,
  printSale,
  salePrinter,
};

const listLoads = latestWins();
const detailLoads = latestWins();

/** One page of sales. Page 1 replaces the list; a later page appends what is new. */
export function loadSales(
  search: string = useHistory.getState().filter.search,
  page = 1,
  append = false,
): Promise<void> {
  // A first page fixes the query; further pages keep it.
  const { applied } = useHistory.getState();
  return fetchSales(append ? applied : { ...applied, search }, page, append);
}

async function fetchSales(query: SalesFilter, page: number, append: boolean): Promise<void> {
  const session = currentSession();
  if (!session) return;
  const ticket = listLoads.next();
  useHistory.setState({ loading: true });
  try {
    const answer = await historyDeps.listSales(session, {
      page,
      pageSize: SALES_PAGE_SIZE,
      warehouseId: useConfigStore.getState().warehouseId || null,
      search: query.search,
      startDate: query.startDate,
      endDate: query.endDate,
      paymentStatus: query.paymentStatus,
      saleStatus: query.saleStatus,
    });
    if (!ticket.isCurrent() || !stillCurrent(session)) return;
    const rows = decodeSaleListRows(answer);
    // The query counts as applied only once its rows are listed, so the bar's
    // mark stays on while a failed load leaves the old rows.
    useHistory.setState((current) => ({
      rows: append ? appendUnique(current.rows, rows) : rows,
      ...(append ? {} : { highlight: 0, applied: query }),
      page,
      hasMore: mayHaveMore(answer.length),
    }));
  } catch (failure) {
    if (ticket.isCurrent()) showToast(failureText(failure, LIST_FAILED));
  } finally {
    if (ticket.isCurrent()) useHistory.setState({ loading: false });
  }
}

/** "Muat ulang": page 1 of the applied filter with the typed text. */
export function reloadSales(): Promise<void> {
  return loadSales();
}

/** "Terapkan": the dates and statuses shown become the query. */
export function applyFilter(): Promise<void> {
  return fetchSales({ ...useHistory.getState().filter }, 1, false);
}

/** "Muat lebih banyak": the next page of the applied query. */
export function loadMoreSales(): Promise<void> {
  const state = useHistory.getState();
  if (state.loading || !state.hasMore) return Promise.resolve();
  return loadSales(state.applied.search, state.page + 1, true);
}

/** F4 and the "Penjualan" button. */
export async function toggleSalesPanel(): Promise<void> {
  if (useChromeStore.getState().panel === "sales") {
    closePanel();
    productSearchField()?.focus();
    return;
  }
  await openPanel("sales");
  if (useChromeStore.getState().panel !== "sales") return;
  useHistory.setState({ highlight: 0 });
  setTimeout(focusSalesSearch, 0);
  await loadSales();
}

/** The detail dialog of one sale. */
export async function openSaleDetail(saleId: Id): Promise<void> {
  const session = currentSession();
  if (!session) return;
  const ticket = detailLoads.next();
  useHistory.setState({ detailOpen: true, detailLoading: true, detail: null });
  try {
    const data = await historyDeps.getSaleDetail(session, saleId);
    if (!ticket.isCurrent()) return;
    useHistory.setState({ detail: decodeSaleDetail(data) });
  } catch (failure) {
    if (!ticket.isCurrent()) return;
    useHistory.setState({ detailOpen: false, detail: null });
    showToast(failureText(failure, DETAIL_FAILED));
  } finally {
    if (ticket.isCurrent()) useHistory.setState({ detailLoading: false });
  }
}

/** The shown detail fetched again (after a later payment), without the loading state. */
export async function refreshSaleDetail(saleId: Id): Promise<void> {
  const session = currentSession();
  const shown = useHistory.getState().detail?.inv.id;
  if (!session || shown === null || shown === undefined || String(shown) !== String(saleId)) return;
  const ticket = detailLoads.next();
  try {
    const data = await historyDeps.getSaleDetail(session, saleId);
    if (ticket.isCurrent() && useHistory.getState().detailOpen) {
      useHistory.setState({ detail: decodeSaleDetail(data) });
    }
  } catch (failure) {
    if (ticket.isCurrent()) showToast(failureText(failure, DETAIL_FAILED));
  }
}

export function closeSaleDetail(): void {
  const state = useHistory.getState();
  if (!state.detailOpen || state.detailLoading) return;
  detailLoads.cancel();
  useHistory.setState({ detailOpen: false, detail: null });
}

/** Where focus goes when the detail closes: the sales search while the panel is open. */
export function detailReturnFocus(): HTMLElement | null {
  if (useChromeStore.getState().panel !== "sales") return null;
  return document.querySelector<HTMLElement>('input[name="sales-search"]');
}

export async function openPaymentProof(address: string, name = PROOF_DEFAULT_NAME): Promise<void> {
  const session = currentSession();
  if (!session || useHistory.getState().proofLoading) return;
  useHistory.setState({ proofLoading: true });
  try {
    const src = await historyDeps.getPaymentAttachmentImage(session, address);
    if (stillCurrent(session)) useHistory.setState({ proof: { src, name } });
  } catch (failure) {
    showToast(failureText(failure, PROOF_FAILED));
  } finally {
    useHistory.setState({ proofLoading: false });
  }
}

export function closePaymentProof(): void {
  useHistory.setState({ proof: null });
}

/** Reprint of a listed or shown sale; printSale reports its own outcome. */
export async function reprintSale(saleId: Id): Promise<void> {
  if (anyPrinting()) return;
  useHistory.setState({ printingId: String(saleId) });
  try {
    await historyDeps.printSale(saleId, historyDeps.salePrinter());
  } finally {
    useHistory.setState({ printingId: null });
  }
}

export interface ShareableSale {
  id: Id | null;
  reference_no: string;
}

export async function shareInvoice(
  sale: ShareableSale,
  deps = shareDeps,
): Promise<ShareOutcome | null> {
  const session = currentSession();
  if (!session || sale.id === null || useHistory.getState().sharingId !== null) return null;
  useHistory.setState({ sharingId: String(sale.id) });
  try {
    const outcome = await shareInvoiceLink(
      (id) => historyDeps.getSaleInvoiceUrl(session as Session, id),
      sale,
      deps,
    );
    if (outcome === "copied") showToast(INVOICE_COPIED);
    return outcome;
  } catch (failure) {
    showToast(failureText(failure, "Gagal membagikan invoice."));
    return null;
  } finally {
    useHistory.setState({ sharingId: null });
  }
}
