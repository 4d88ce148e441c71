import { create } from "zustand";
import { bodyMessage } from "../../core/api/apiError";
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
import { failureMessage } from "../../core/texts";
import { CATALOG_SEARCH_SELECTOR, productSearchField } from "../search/focus";
import { filterCatalog, prepareCatalog, type CatalogEntry } from "./catalogueModel";
import {
  CATALOG_LOAD_FAILED,
  CATALOG_NO_WAREHOUSE,
  FEATURE_FAILED,
  FEATURE_REFUSED,
  FEATURED_ADDED_SUFFIX,
  FEATURED_STOPPED_SUFFIX,
} from "./texts";

export interface ContextMenu {
  entry: CatalogEntry;
  x: number;
  y: number;
}

interface CatalogueState {
  /** All rows of the warehouse, ordered. */
  entries: CatalogEntry[];
  /** The rows the filter lets through, in the same order. */
  shown: CatalogEntry[];
  filter: string;
  selected: number;
  loading: boolean;
  menu: ContextMenu | null;
  /** Bumped when the list should scroll back to the top. */
  toTop: number;
}

export const useCatalogue = create<CatalogueState>()(() => ({
  entries: [],
  shown: [],
  filter: "",
  selected: 0,
  loading: false,
  menu: null,
  toTop: 0,
}));

export interface CatalogueDeps {
  loadCatalog(host: string, warehouseId: string): Promise<unknown[]>;
  saveCatalog(host: string, warehouseId: string, rows: unknown[]): Promise<void>;
  getDesktopProducts(session: Session, warehouseId: string): Promise<unknown[]>;
  setProductFeatured(session: Session, id: string | number, featured: boolean): Promise<unknown>;
  /** Writes run after the rows are on screen, so a large list never delays the paint. */
  later(work: () => void): void;
}

export const catalogueDeps: CatalogueDeps = {
  loadCatalog,
  saveCatalog,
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
}

/** The host-and-warehouse pair the rows belong to; a newer load outdates an older one. */
let loaded = "";
let loadCounter = 0;

function showEntries(entries: CatalogEntry[]) {
  const filter = useCatalogue.getState().filter;
  useCatalogue.setState({ entries, shown: filterCatalog(entries, filter), selected: 0 });
}

export function setCatalogFilter(filter: string): void {
  const { entries } = useCatalogue.getState();
  useCatalogue.setState({ filter, shown: filterCatalog(entries, filter), selected: 0 });
}

function writeCache(host: string, warehouseId: string, deps: CatalogueDeps) {
  const rows = useCatalogue.getState().entries.map((entry) => entry.row);
  deps.later(() => {
    deps.saveCatalog(host, warehouseId, rows).catch(() => undefined);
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
  if (pair !== loaded) showEntries([]);
  loaded = pair;
  useCatalogue.setState({ loading: true });
  mark("ruvel-catalog-load");
  const cached = await deps.loadCatalog(session.host, warehouseId);
  if (!current()) return;
  if (cached.length > 0) {
    showEntries(prepareCatalog(cached));
    afterPaint(() => mark("ruvel-catalog-cache-painted"));
    if (!waitForBackend) useCatalogue.setState({ loading: false });
  }
  try {
    const fresh = await deps.getDesktopProducts(session, warehouseId);
    if (!current()) return;
    showEntries(prepareCatalog(Array.isArray(fresh) ? fresh : []));
    writeCache(session.host, warehouseId, deps);
  } catch (failure) {
    if (current()) showToast(failureMessage(failure, CATALOG_LOAD_FAILED));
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
  useCatalogue.setState({ entries: [], shown: [], filter: "", selected: 0, menu: null });
}

export function closeMenu(): void {
  if (useCatalogue.getState().menu) useCatalogue.setState({ menu: null });
}

/** Marks or unmarks a product as featured; the list is re-ordered and cached. */
export async function toggleFeatured(
  entry: CatalogEntry,
  deps: CatalogueDeps = catalogueDeps,
): Promise<void> {
  const featured = Number(entry.row.featured) !== 1;
  closeMenu();
  const session = currentSession();
  if (!session) return;
  const name = productDisplayName(entry.row);
  try {
    const answer = await deps.setProductFeatured(session, entry.row.id as string, featured);
    if (refusedWhenFalseOrError(answer)) throw new Error(bodyMessage(answer) ?? FEATURE_REFUSED);
    if (!stillCurrent(session)) return;
    // Every unit's card of the product carries the flag.
    const id = String(entry.row.id);
    const rows = useCatalogue
      .getState()
      .entries.map((each) =>
        String(each.row.id) === id ? { ...each.row, featured: featured ? 1 : 0 } : each.row,
      );
    useCatalogue.setState({ entries: prepareCatalog(rows) });
    setCatalogFilter("");
    useCatalogue.setState((state) => ({ toTop: state.toTop + 1 }));
    const warehouseId = useConfigStore.getState().warehouseId;
    if (warehouseId) writeCache(session.host, warehouseId, deps);
    showToast(`${name}${featured ? FEATURED_ADDED_SUFFIX : FEATURED_STOPPED_SUFFIX}`);
  } catch (failure) {
    showToast(failureMessage(failure, FEATURE_FAILED));
  }
}
