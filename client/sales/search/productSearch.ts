import { searchProducts } from "../../core/api/products";
import type { Session } from "../../core/api";
import { debouncedSearch, latestWins, type DebouncedSearch } from "../../core/async/latestWins";
import { decodeProductRows, type ProductRow } from "../../core/records/product";
import { readId, type Id } from "../../core/records/read";
import { showToast } from "../../core/state/chrome";
import { useConfigStore } from "../../core/state/config";
import { currentSession } from "../../core/state/currentSession";
import { useSessionStore } from "../../core/state/session";
import { useWorkStore } from "../../core/state/work";
import { SEARCH_FAILED, scanNotSingle } from "../ui/texts";
import { productWithCode } from "../catalogue/catalogueModel";
import { findCachedProducts } from "../catalogue/cachedLookup";
import { useCatalogue } from "../catalogue/catalogueState";
import { sellingOffline } from "../../core/status/offline";
import { cachedDetails, loadCachedDetails } from "./pick/detailCache";
import {
  addProductToCart,
  askProductAhead,
  setSearchTextSetter,
  type ProductRequests,
} from "./pick/addProduct";
import { markPick } from "./pick/marks";
import { clearResults, useProductSearch } from "./state/searchState";
import { WEDGE_EARLY_MS, wedgeBurst } from "./wedgeBurst";
import { failureText } from "../../core/api/failure";

export const SEARCH_DELAY_MS = 100;

type OptionalId = Id | null | undefined;

export interface ProductSearchDeps {
  searchProducts(
    session: Session,
    term: string,
    warehouseId: OptionalId,
    customerId: OptionalId,
  ): Promise<unknown[]>;
  /**
   * `ended`: the code was ended by Enter and has already left the field, so the
   * pick must leave the field (and what a next scan typed there) alone.
   */
  addProduct(
    product: ProductRow,
    searchedText: string,
    ahead: ProductRequests | null,
    ended?: boolean,
  ): void;
  /** The product the local catalogue knows by exactly this code, if just one. */
  knownProduct(code: string): number | null;
  askAhead(id: number): ProductRequests | null;
  /** The shop's server cannot be reached and the cashier sells on: search the local cache. */
  sellingOffline?(): boolean;
  /** What the search would answer, from the cached catalogue and details. */
  findCached?(term: string): unknown[];
  timers?: Pick<typeof globalThis, "setTimeout" | "clearTimeout">;
  now?: () => number;
}

export const productSearchDeps: ProductSearchDeps = {
  searchProducts: (session, term, warehouseId, customerId) =>
    searchProducts(session, term, warehouseId, customerId),
  addProduct: (product, searchedText, ahead, ended) =>
    void addProductToCart(product, "pos", { searchedText, ahead, leaveField: ended }),
  knownProduct: (code) => productWithCode(useCatalogue.getState().entries, code),
  askAhead: (id) => askProductAhead(id),
  sellingOffline: () => sellingOffline(),
  findCached: (term) => findCachedHere(term),
};

/** The cached products of this shop and warehouse the search would list for `term`. */
function findCachedHere(term: string): unknown[] {
  const host = currentSession()?.host ?? "";
  const warehouseId = useConfigStore.getState().warehouseId;
  return findCachedProducts(
    useCatalogue.getState().entries,
    cachedDetails(host, warehouseId),
    term,
  );
}

export interface ProductSearch extends DebouncedSearch {
  /**
   * Enter ended this code (a scanner with an Enter suffix, or a person): it is
   * searched at once, and its answer counts even when a next scan has begun.
   */
  endCode(code: string): void;
}

/**
 * The search field's debounced search: 100 ms after the last change, the text
 * as typed; only the newest request's answer counts. One match is added at
 * once, so a wedge scanner needs no Enter. A scanner's burst is sent as soon
 * as it pauses, so its answer is usually there when the debounce ends.
 */
export function createProductSearch(given: ProductSearchDeps = productSearchDeps): ProductSearch {
  const deps: ProductSearchDeps &
    Required<Pick<ProductSearchDeps, "sellingOffline" | "findCached">> = {
    ...given,
    sellingOffline: given.sellingOffline ?? sellingOffline,
    findCached: given.findCached ?? findCachedHere,
  };
  // A scan the catalogue knows has its product's answers asked for together
  // with the search, instead of after it.
  let ahead: { text: string; requests: ProductRequests | null } | null = null;
  const burst = wedgeBurst(deps.now);
  const place = () => ({
    warehouseId: useConfigStore.getState().warehouseId || null,
    customerId: readId(useWorkStore.getState().customer?.id),
  });
  // Offline the cache answers at once; a search the server left unanswered
  // (the till just went offline) is answered from the cache too.
  const fromCache = (text: string): Promise<unknown[]> => {
    markPick("ruvel-search-sent");
    const rows = deps.findCached(text);
    markPick("ruvel-search-arrived");
    return Promise.resolve(rows);
  };
  const orCache = (text: string) => (failure: unknown) =>
    deps.sellingOffline() ? deps.findCached(text) : Promise.reject(failure);
  const typed = debouncedSearch<unknown[]>({
    delayMs: SEARCH_DELAY_MS,
    timers: deps.timers,
    earlyDelayMs: () => (burst.change() ? WEDGE_EARLY_MS : null),
    search: async (text) => {
      const session = currentSession();
      if (!session) return [];
      ahead = null;
      if (deps.sellingOffline()) return fromCache(text);
      const { warehouseId, customerId } = place();
      markPick("ruvel-search-sent");
      const searching = deps
        .searchProducts(session, text, warehouseId, customerId)
        .then((rows) => {
          markPick("ruvel-search-arrived");
          return rows;
        })
        .catch(orCache(text));
      const known = deps.knownProduct(text);
      ahead = { text, requests: known === null ? null : deps.askAhead(known) };
      return searching;
    },
    onResult: (answer, text) => {
      markPick("ruvel-search-answered");
      const rows = decodeProductRows(answer);
      const asked = ahead?.text === text ? ahead.requests : null;
      ahead = null;
      if (rows.length === 1) {
        deps.addProduct(rows[0], text, asked);
        return;
      }
      useProductSearch.setState({ results: rows, highlight: 0 });
    },
    onError: (failure) => showToast(failureText(failure, SEARCH_FAILED, { hostText: false })),
    onClear: clearResults,
  });

  // Ended codes are not one another's newer text: each answer counts, until
  // the session changes or the search is stopped.
  const ended = latestWins();
  function endCode(code: string): void {
    // The pause's search of this text, or an answer on its way, must not add it again.
    typed.cancel();
    const session = currentSession();
    if (!session) return;
    const ticket = ended.now();
    const offline = deps.sellingOffline();
    const { warehouseId, customerId } = place();
    let searching: Promise<unknown[]>;
    if (offline) searching = fromCache(code);
    else {
      markPick("ruvel-search-sent");
      searching = deps.searchProducts(session, code, warehouseId, customerId).catch(orCache(code));
    }
    // After the search, so the search is not queued behind the product's requests.
    const known = offline ? null : deps.knownProduct(code);
    const asked = known === null ? null : deps.askAhead(known);
    searching.then(
      (answer) => {
        if (!ticket.isCurrent()) return;
        markPick("ruvel-search-arrived");
        markPick("ruvel-search-answered");
        const rows = decodeProductRows(answer);
        if (rows.length === 1) deps.addProduct(rows[0], code, asked, true);
        else showEndedCode(code, rows);
      },
      (failure: unknown) => {
        if (!ticket.isCurrent()) return;
        showEndedCode(code, [], failureText(failure, SEARCH_FAILED, { hostText: false }));
      },
    );
  }

  return {
    input: (text) => typed.input(text),
    cancel: () => typed.cancel(),
    dispose: () => {
      typed.dispose();
      ended.dispose();
    },
    endCode,
  };
}

/**
 * An ended code that did not find exactly one product (or whose search failed)
 * goes back into the field with its list, as after a pause, when nothing was
 * typed since; else the newer text keeps the field and a notice names the code.
 */
function showEndedCode(code: string, rows: ProductRow[], failure?: string): void {
  const fieldFree = useProductSearch.getState().text === "";
  if (fieldFree) useProductSearch.setState({ text: code, results: rows, highlight: 0 });
  if (failure !== undefined) showToast(failure);
  else if (!fieldFree) showToast(scanNotSingle(code));
}

let active: ProductSearch | null = null;

/** The field's text changed (typed, scanned, or cleared by a pick). */
export function setSearchText(text: string): void {
  useProductSearch.setState({ text });
  active?.input(text);
}

/**
 * Enter in the field with no list open: the text is a complete code. It leaves
 * the field in this same task, so the keys of a next scan land in an empty
 * field, and is searched at once. Returns false when there is nothing to end.
 */
export function endTypedCode(field: HTMLInputElement | null): boolean {
  const code = field?.value ?? useProductSearch.getState().text;
  if (code.trim() === "" || !active) return false;
  if (field) field.value = "";
  useProductSearch.setState({ text: "" });
  active.endCode(code);
  return true;
}

/**
 * Escape in the field: the list closes, and an answer still on its way (for the
 * text typed last) is dropped so it cannot open the list again. The text stays.
 */
export function dismissResults(): void {
  active?.cancel();
  clearResults();
}

/**
 * Runs the search for the screen's life: the text, the warehouse, the chosen
 * customer and the signed-in host each start it again. Returns a stop function.
 */
export function startProductSearch(deps: ProductSearchDeps = productSearchDeps): () => void {
  const search = createProductSearch(deps);
  active = search;
  setSearchTextSetter(setSearchText);
  // The details kept from earlier picks, read before the server may stop answering.
  const readDetails = () => {
    const host = currentSession()?.host;
    const warehouseId = useConfigStore.getState().warehouseId;
    if (host && warehouseId) void loadCachedDetails(host, warehouseId);
  };
  readDetails();
  const rerun = () => search.input(useProductSearch.getState().text);
  const customerId = () => String(readId(useWorkStore.getState().customer?.id) ?? "");
  let seenCustomer = customerId();
  const stops = [
    useConfigStore.subscribe((state, previous) => {
      if (state.warehouseId === previous.warehouseId) return;
      readDetails();
      rerun();
    }),
    useWorkStore.subscribe(() => {
      const next = customerId();
      if (next === seenCustomer) return;
      seenCustomer = next;
      rerun();
    }),
    useSessionStore.subscribe((state, previous) => {
      if (state.session?.host === previous.session?.host) return;
      readDetails();
      rerun();
    }),
  ];
  return () => {
    for (const stop of stops) stop();
    search.dispose();
    if (active === search) active = null;
    setSearchTextSetter((text) => useProductSearch.setState({ text }));
  };
}
