import { create } from "zustand";
import { searchCustomers } from "../../core/api/customers";
import type { Session } from "../../core/api";
import { debouncedSearch, type DebouncedSearch } from "../../core/async/latestWins";
import { decodeCustomers, type Customer } from "../../core/records/customer";
import { showToast } from "../../core/state/chrome";
import { currentSession } from "../../core/state/currentSession";
import { useWorkStore } from "../../core/state/work";
import { returnFocus } from "../../core/ui/dialogs/stack";
import { CUSTOMER_SEARCH_FAILED } from "./texts";
import { failureText } from "../../core/api/failure";

export const CUSTOMER_SEARCH_DELAY_MS = 180;
export const CUSTOMER_SEARCH_SELECTOR = 'input[name="customer-search"]';

interface CustomerSearchState {
  text: string;
  results: Customer[];
  highlight: number;
}

export const useCustomerSearch = create<CustomerSearchState>()(() => ({
  text: "",
  results: [],
  highlight: 0,
}));

export interface CustomerSearchDeps {
  searchCustomers(session: Session, term: string): Promise<unknown[]>;
  timers?: Pick<typeof globalThis, "setTimeout" | "clearTimeout">;
}

export const customerSearchDeps: CustomerSearchDeps = { searchCustomers };

function clearResults() {
  useCustomerSearch.setState({ results: [], highlight: 0 });
}

/**
 * 180 ms after the last change, with at least 2 characters; only the newest
 * request's answer replaces the rows, so a slow older answer never wins.
 */
export function createCustomerSearch(deps: CustomerSearchDeps = customerSearchDeps) {
  const search = debouncedSearch<unknown[]>({
    delayMs: CUSTOMER_SEARCH_DELAY_MS,
    timers: deps.timers,
    search: async (text) => {
      const session = currentSession();
      return session ? deps.searchCustomers(session, text) : [];
    },
    onResult: (answer) =>
      useCustomerSearch.setState({ results: decodeCustomers(answer).slice(0, 7), highlight: 0 }),
    onError: (failure) =>
      showToast(failureText(failure, CUSTOMER_SEARCH_FAILED, { hostText: false })),
    onClear: clearResults,
  });
  return {
    ...search,
    input(text: string) {
      // Under two characters nothing is sent and an answer still on its way is dropped.
      search.input(text.trim().length < 2 ? "" : text);
    },
  } satisfies DebouncedSearch;
}

let active: DebouncedSearch | null = null;

/** The search for the screen's life; returns a stop function. */
export function startCustomerSearch(deps: CustomerSearchDeps = customerSearchDeps): () => void {
  const search = createCustomerSearch(deps);
  active = search;
  return () => {
    search.dispose();
    if (active === search) active = null;
  };
}

/** Typing drops the chosen customer before any answer arrives. */
export function typeCustomerText(text: string): void {
  const work = useWorkStore.getState();
  if (work.customer) work.setCustomer(null);
  useCustomerSearch.setState({ text, highlight: 0 });
  active?.input(text);
}

export function moveCustomerHighlight(delta: number): void {
  const { results, highlight } = useCustomerSearch.getState();
  if (results.length === 0) return;
  useCustomerSearch.setState({
    highlight: Math.max(0, Math.min(results.length - 1, highlight + delta)),
  });
}

function clearSearch() {
  active?.cancel();
  useCustomerSearch.setState({ text: "", results: [], highlight: 0 });
}

/** A chosen row becomes the customer; the next scan goes to the product field. */
export function chooseCustomer(customer: Customer): void {
  useWorkStore.getState().setCustomer({ ...customer });
  clearSearch();
  returnFocus();
}

/** F2 and "Pilih ulang customer": no customer, and the customer field ready for typing. */
export function resetCustomer(): void {
  useWorkStore.getState().setCustomer(null);
  clearSearch();
  document.querySelector<HTMLInputElement>(CUSTOMER_SEARCH_SELECTOR)?.focus();
}

/**
 * Focus left the customer field (F1, Tab, a click elsewhere): the drop-down
 * closes and an answer still on its way is dropped, so it cannot reopen the
 * list under a field nobody types in. The typed text stays.
 */
export function leaveCustomerSearch(): void {
  active?.cancel();
  clearResults();
}

/** Focus came back to the field with text still typed: search it again. */
export function returnToCustomerSearch(): void {
  if (useWorkStore.getState().customer) return;
  active?.input(useCustomerSearch.getState().text);
}

/** After a created customer was chosen. */
export function clearCustomerSearch(): void {
  clearSearch();
}
