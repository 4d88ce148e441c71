import { create } from "zustand";
import { usePrinterState } from "../../receipts";
import type { SaleListRow } from "../../core/records/saleList";
import type { SaleDetail } from "../../core/records/saleDetail";
import { clampHighlight, initialFilter, visibleRows, type SalesFilter } from "./salesModel";

// The sales panel, the sale detail and the proof picture. The filter outlives
// the panel; rows are reloaded at each opening.

export interface ProofPicture {
  src: string;
  name: string;
}

export interface HistoryState {
  /** What the filter bar shows; dates and statuses count only once applied. */
  filter: SalesFilter;
  /** The query the listed rows were loaded with, which "more" pages keep. */
  applied: SalesFilter;
  rows: SaleListRow[];
  page: number;
  hasMore: boolean;
  loading: boolean;
  /** Index into the visible rows. */
  highlight: number;
  detail: SaleDetail | null;
  detailOpen: boolean;
  detailLoading: boolean;
  proof: ProofPicture | null;
  proofLoading: boolean;
  /** The sale whose invoice is being shared. */
  sharingId: string | null;
  /** A reprint of this screen runs. */
  printingId: string | null;
}

const start = initialFilter();

export const useHistory = create<HistoryState>()(() => ({
  filter: start,
  applied: start,
  rows: [],
  page: 1,
  hasMore: false,
  loading: false,
  highlight: 0,
  detail: null,
  detailOpen: false,
  detailLoading: false,
  proof: null,
  proofLoading: false,
  sharingId: null,
  printingId: null,
}));

export const DETAIL_LAYER = "sale-detail";
export const PROOF_LAYER = "payment-proof";
export const SALES_SEARCH_SELECTOR = 'input[name="sales-search"]';

export function currentVisibleRows(state: HistoryState = useHistory.getState()): SaleListRow[] {
  return visibleRows(state.rows, state.filter.search);
}

/** Typing filters the loaded rows at once; the backend hears of it at the next load. */
export function setSearchText(search: string): void {
  useHistory.setState((state) => ({ filter: { ...state.filter, search }, highlight: 0 }));
}

export function setFilterField(
  field: "startDate" | "endDate" | "paymentStatus" | "saleStatus",
  value: string,
): void {
  useHistory.setState((state) => ({ filter: { ...state.filter, [field]: value } }));
}

/** Arrow keys: one row up or down, stopping at the ends. */
export function moveHighlight(step: number): void {
  useHistory.setState((state) => ({
    highlight: clampHighlight(state.highlight + step, currentVisibleRows(state).length),
  }));
}

export function setHighlight(index: number): void {
  useHistory.setState({ highlight: index });
}

export function focusSalesSearch(): void {
  document.querySelector<HTMLInputElement>(SALES_SEARCH_SELECTOR)?.focus();
}

/** Any receipt prints now (a reprint here or the receipt after a sale): print buttons wait. */
export function useAnyPrinting(): boolean {
  const reprinting = useHistory((state) => state.printingId !== null);
  const printing = usePrinterState((state) => state.printingSaleId !== null);
  return reprinting || printing;
}

export function anyPrinting(): boolean {
  return (
    useHistory.getState().printingId !== null || usePrinterState.getState().printingSaleId !== null
  );
}
