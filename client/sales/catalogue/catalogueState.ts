import { create } from "zustand";
import { refusedWhenFalseOrError } from "../../core/api/envelope";
import { getDesktopProducts, setProductFeatured } from "../../core/api/products";
import type { Session } from "../../core/api";
import { productDisplayName } from "../../core/format/productName";
import { closePanel, openPanel } from "../../core/frame/windowChrome";
import { showToast, useChromeStore } from "../../core/state/chrome";
import { useConfigStore } from "../../core/state/config";
import { currentSession, stillCurrent } from "../../core/state/currentSession";
import { loadCatalog, saveCatalog } from "../../core/store/localStore";
import { hostKey } from "../../core/store/scopes";
import { CATALOG_SEARCH_SELECTOR, productSearchField } from "../search/state/focus";
import { IncrementalFilter } from "./catalogueFilter";
import { CatalogList, RowSelection } from "./catalogList";
import { prepareCatalog } from "./catalogueModel";
import { loadCatalogRows, saveCatalogRows } from "./catalogueRows";
import {
  CATALOG_LOAD_FAILED,
  CATALOG_NO_WAREHOUSE,
  FEATURE_FAILED,
  FEATURE_REFUSED,
  FEATURED_ADDED_SUFFIX,
  FEATURED_STOPPED_SUFFIX,
} from "./texts";
import { answerText, failureText } from "../../core/api/failure";

type Row = Record<string, unknown>;

export interface ContextMenu {
  /** The card's row, as it was when the menu opened. */
  row: Row;
  x: number;
  y: number;
}

interface CatalogueState {
  /** All rows of the warehouse, ordered. */
  entries: CatalogList;
  /** The rows the filter lets through, in the same order. */
  shown: RowSelection;
  filter: string;
  selected: number;
  loading: boolean;
  menu: ContextMenu | null;
  /** Bumped when the list should scroll back to the top. */
  toTop: number;
}

/** The list before the first load; a load replaces it, never appends to it. */
const EMPTY = new CatalogList();

export const useCatalogue = create<CatalogueState>()(() => ({
  entries: EMPTY,
  shown: RowSelection.all(EMPTY),
  filter: "",
  selected: 0,
  loading: false,
  menu: null,
  toTop: 0,
}));

export interface CatalogueDeps {
  loadCatalog(host: string, warehouseId: string): Promise<unknown[]>;
  saveCatalog(host: string, warehouseId: string, rows: unknown[]): Promise<void>;
  /** A page of the rows in shown order; null when no such pages are stored. */
  loadCatalogRows(
    host: string,
    warehouseId: string,
    offset: number,
    limit: number,
  ): Promise<unknown[] | null>;
  saveCatalogRows(host: string, warehouseId: string, rows: unknown[]): Promise<void>;
  getDesktopProducts(session: Session, warehouseId: string): Promise<unknown[]>;
  setProductFeatured(session: Session, id: string | number, featured: boolean): Promise<unknown>;
  /** Writes run after the rows are on screen, so a large list never delays the paint. */
  later(work: () => void): void;
}

export const catalogueDeps: CatalogueDeps = {
  loadCatalog,
  saveCatalog,
  loadCatalogRows,
  saveCatalogRows,
  getDesktopProducts,
  setProductFeatured,
  later: (work) => {
    const idle = (globalThis as { requestIdleCallback?: (run: () => void) => void })
      .requestIdleCallback;
    if (idle) idle(work);
    else setTimeout(work, 0);
  },
};

// Marks for the benchmark: from the start of a load to the cached cards on screen.
function mark(name: string) {
  globalThis.performance?.mark?.(name);
}

function afterPaint(work: () => void) {
  if (typeof requestAnimationFrame === "function") requestAnimationFrame(() => setTimeout(work, 0));
  else setTimeout(work, 0);
}

/** The host-and-warehouse pair the rows belong to; a newer load outdates an older one. */
let loaded = "";
let loadCounter = 0;

/**
 * Cards for the first screen, read before anything else; then the rest in
 * chunks small enough that parsing one never holds a keystroke for long.
 */
export const FIRST_PAGE = 300;
export const CHUNK = 1000;

/** All rows of the warehouse in shown order; grows while the cache is read in chunks. */
let entries = new CatalogList();
/** True while only part of the cached rows is read: such a list is never written back. */
let partial = false;

const filter = new IncrementalFilter({
  list: () => entries,
  publish: (shown) => useCatalogue.setState({ shown }),
  // Each later slice after a frame: the first screen of matches is painted
  // before the rest of the list is searched.
  later: afterPaint,
  now: () => globalThis.performance?.now?.() ?? Date.now(),
});

function replaceEntries(next: CatalogList) {
  entries = next;
  partial = false;
  filter.reset();
  useCatalogue.setState({ entries, selected: 0 });
  filter.apply(useCatalogue.getState().filter);
}

/** A chunk of stored rows, already in shown order, packed after the others. */
function appendEntries(rows: readonly unknown[]) {
  entries.append(records(rows));
  filter.grew();
}

export function setCatalogFilter(text: string): void {
  useCatalogue.setState({ filter: text, selected: 0 });
  filter.apply(text);
}

function records(rows: readonly unknown[]): Row[] {
  return rows.filter(
    (row): row is Row => typeof row === "object" && row !== null && !Array.isArray(row),
  );
}

/** The rows of `list` as objects again, for a write: only while the write runs. */
const rowsOf = (list: CatalogList) => list.toRows();

function writeCache(host: string, warehouseId: string, deps: CatalogueDeps) {
  const list = entries;
  deps.later(() => {
    const rows = rowsOf(list);
    deps
      .saveCatalog(host, warehouseId, rows)
      .catch(() => undefined)
      .then(() => deps.saveCatalogRows(host, warehouseId, rows))
      .catch(() => undefined);
  });
}

/**
 * The cached rows first, then the backend's behind them. A failed refresh
 * keeps the cached rows on show. With `waitForBackend` the loading text stays
 * until the backend has answered.
 */
export async function loadCatalogue(
  session: Session,
  warehouseId: string,
  waitForBackend = false,
  deps: CatalogueDeps = catalogueDeps,
): Promise<void> {
  const mine = ++loadCounter;
  const current = () => mine === loadCounter && stillCurrent(session);
  const pair = `${hostKey(session.host)}|${warehouseId}`;
  if (pair !== loaded) replaceEntries(new CatalogList());
  loaded = pair;
  useCatalogue.setState({ loading: true });
  mark("ruvel-catalog-load");
  let answered = false;
  const showCached = (then?: () => void) => {
    afterPaint(() => {
      mark("ruvel-catalog-cache-painted");
      then?.();
    });
    if (!waitForBackend) useCatalogue.setState({ loading: false });
  };
  // The first screen from a small page already in shown order; the rest in
  // chunks between frames, unless the backend's rows are in first.
  const readRest = async (list: CatalogList, offset: number) => {
    const going = () => current() && !answered && entries === list;
    try {
      for (;;) {
        // A frame between chunks: the cards and the keyboard come first.
        await new Promise<void>((done) => afterPaint(done));
        if (!going()) return;
        const rows = await deps.loadCatalogRows(session.host, warehouseId, offset, CHUNK);
        if (!going() || !rows || rows.length === 0) return;
        appendEntries(rows);
        offset += CHUNK;
      }
    } finally {
      if (entries === list) partial = false;
    }
  };
  const first = await deps.loadCatalogRows(session.host, warehouseId, 0, FIRST_PAGE);
  if (!current()) return;
  if (first && first.length > 0) {
    replaceEntries(new CatalogList(records(first)));
    const list = entries;
    partial = first.length >= FIRST_PAGE;
    showCached(() => {
      if (partial && entries === list) void readRest(list, FIRST_PAGE);
    });
  } else {
    const cached = await deps.loadCatalog(session.host, warehouseId);
    if (!current()) return;
    if (cached.length > 0) {
      replaceEntries(prepareCatalog(cached));
      showCached();
      // Stored in pages for the next start.
      const list = entries;
      deps.later(
        () => void deps.saveCatalogRows(session.host, warehouseId, rowsOf(list)).catch(() => {}),
      );
    }
  }
  try {
    const fresh = await deps.getDesktopProducts(session, warehouseId);
    if (!current()) return;
    answered = true;
    replaceEntries(prepareCatalog(Array.isArray(fresh) ? fresh : []));
    writeCache(session.host, warehouseId, deps);
  } catch (failure) {
    if (current()) showToast(failureText(failure, CATALOG_LOAD_FAILED, { hostText: false }));
  } finally {
    if (mine === loadCounter) useCatalogue.setState({ loading: false });
  }
}

export function focusCatalogFilter(): void {
  document.querySelector<HTMLInputElement>(CATALOG_SEARCH_SELECTOR)?.focus();
}

/** F3 and the "Produk" button. */
export async function toggleCatalogue(deps: CatalogueDeps = catalogueDeps): Promise<void> {
  if (useChromeStore.getState().panel === "products") {
    closePanel();
    productSearchField()?.focus();
    return;
  }
  await openPanel("products");
  if (useChromeStore.getState().panel !== "products") return;
  setTimeout(focusCatalogFilter, 50);
  const session = currentSession();
  const warehouseId = useConfigStore.getState().warehouseId;
  if (!session) return;
  if (!warehouseId) {
    showToast(CATALOG_NO_WAREHOUSE);
    return;
  }
  await loadCatalogue(session, warehouseId, false, deps);
}

/**
 * Opens the catalogue of the working warehouse at sign-in and after every
 * change of shop or warehouse. Returns a stop function.
 */
export function startAutomaticLoad(deps: CatalogueDeps = catalogueDeps): () => void {
  const check = () => {
    const session = currentSession();
    const { config, warehouseId } = useConfigStore.getState();
    if (!session || !config || !warehouseId) return;
    if (`${hostKey(session.host)}|${warehouseId}` === loaded) return;
    void openPanel("products");
    void loadCatalogue(session, warehouseId, true, deps);
  };
  check();
  return useConfigStore.subscribe(check);
}

/** Forgets the rows (another shop). */
export function resetCatalogue(): void {
  loaded = "";
  loadCounter += 1;
  useCatalogue.setState({ filter: "", menu: null });
  replaceEntries(new CatalogList());
}

export function closeMenu(): void {
  if (useCatalogue.getState().menu) useCatalogue.setState({ menu: null });
}

/** Marks or unmarks a product as featured; the list is re-ordered and cached. */
export async function toggleFeatured(
  picked: Row,
  deps: CatalogueDeps = catalogueDeps,
): Promise<void> {
  const featured = Number(picked.featured) !== 1;
  closeMenu();
  const session = currentSession();
  if (!session) return;
  const name = productDisplayName(picked);
  try {
    const answer = await deps.setProductFeatured(session, picked.id as string, featured);
    if (refusedWhenFalseOrError(answer)) throw new Error(answerText(answer) ?? FEATURE_REFUSED);
    if (!stillCurrent(session)) return;
    // Every unit's card of the product carries the flag.
    const id = String(picked.id);
    const whole = !partial;
    const rows = entries
      .toRows()
      .map((each) => (String(each.id) === id ? { ...each, featured: featured ? 1 : 0 } : each));
    useCatalogue.setState({ filter: "" });
    replaceEntries(prepareCatalog(rows));
    useCatalogue.setState((state) => ({ toTop: state.toTop + 1 }));
    const warehouseId = useConfigStore.getState().warehouseId;
    // A list still being read from the cache would overwrite it with a part.
    if (warehouseId && whole) writeCache(session.host, warehouseId, deps);
    showToast(`${name}${featured ? FEATURED_ADDED_SUFFIX : FEATURED_STOPPED_SUFFIX}`);
  } catch (failure) {
    showToast(failureText(failure, FEATURE_FAILED, { hostText: false }));
  }
}
