import { correctCart, getProductDetail, getProductLastPrices } from "../../../core/api/products";
import type { Session } from "../../../core/api";
import { formatAmount } from "../../../core/format/amount";
import {
  decodeLastPriceRows,
  decodeProductDetail,
  decodeStockCheckRows,
  type ProductRow,
} from "../../../core/records/product";
import { readId, type Id } from "../../../core/records/read";
import { showToast } from "../../../core/state/chrome";
import { useConfigStore } from "../../../core/state/config";
import { currentSession } from "../../../core/state/currentSession";
import { useWorkStore } from "../../../core/state/work";
import { lineStatus } from "../../cart/model/cartModel";
import { addCartLine } from "../../cart/model/cartState";
import { openLineEditor } from "../../editor/editorState";
import {
  ADD_RESULT_BELOW_COST,
  ADD_RESULT_EXCEED,
  ADD_RESULT_QTY,
  PRODUCT_DETAIL_FAILED,
} from "../../ui/texts";
import { useAddProductMode } from "./addProductMode";
import { buildCartLine } from "./buildLine";
import { focusAfterPick, productSearchField } from "../state/focus";
import { markPick } from "./marks";
import { clearResults, resultsOpen, useProductSearch, type PickOrigin } from "../state/searchState";
import { failureText } from "../../../core/api/failure";
import { sellingOffline } from "../../../core/status/offline";
import { cachedPickAnswers } from "./cachedPick";
import { cachedDetails, rememberDetail } from "./detailCache";

type OptionalId = Id | null | undefined;

export const addProductDeps = {
  getProductDetail: (session: Session, id: Id, warehouseId: OptionalId, customerId: OptionalId) =>
    getProductDetail(session, id, warehouseId, customerId),
  getProductLastPrices: (session: Session, id: Id, customerId: OptionalId) =>
    getProductLastPrices(session, id, customerId),
  correctCart: (session: Session, ids: Id[], warehouseId: OptionalId) =>
    correctCart(session, ids, warehouseId),
  /** The mode chosen in the settings, read at the moment of the pick. */
  mode: () => useAddProductMode.getState().mode,
  /** The shop's server cannot be reached and the cashier sells on: build lines from the cache. */
  sellingOffline: () => sellingOffline(),
  /** A product's detail as last fetched online, if kept. */
  cachedDetail: (host: string, warehouseId: string, id: Id) =>
    cachedDetails(host, warehouseId).get(String(id)),
  /** Keeps a detail fetched online for the times the server cannot be reached. */
  rememberDetail: (host: string, warehouseId: string, detail: unknown) =>
    rememberDetail(host, warehouseId, detail),
  /** Runs `work` once the frame showing the new line is painted. */
  afterPaint: (work: () => void) => {
    if (typeof requestAnimationFrame === "function") {
      requestAnimationFrame(() => setTimeout(work, 0));
    } else setTimeout(work, 0);
  },
};

// Edit mode only: a product whose detail is on its way is not asked for again.
const fetching = new Set<string>();

type ProductAnswers = [unknown, unknown[], unknown[]];

/** Detail, last prices and stock of one product, asked together. */
export interface ProductRequests {
  /** Whom and what they were asked for: a pick uses them only when it matches. */
  key: string;
  answers: Promise<ProductAnswers>;
}

/** Whom and where a pick of product `id` asks for, read once at the moment of the pick. */
interface PickTarget {
  warehouseId: OptionalId;
  customerId: OptionalId;
  key: string;
}

function pickTarget(session: Session, id: Id): PickTarget {
  const warehouseId = useConfigStore.getState().warehouseId || null;
  const customerId = readId(useWorkStore.getState().customer?.id);
  const key = JSON.stringify([session.host, String(id), warehouseId, customerId ?? null]);
  return { warehouseId, customerId, key };
}

function askProduct(
  session: Session,
  id: Id,
  target: PickTarget,
  deps: typeof addProductDeps,
): ProductRequests {
  const { warehouseId, customerId } = target;
  const answers: Promise<ProductAnswers> = Promise.all([
    deps.getProductDetail(session, id, warehouseId, customerId),
    deps.getProductLastPrices(session, id, customerId).catch(() => []),
    deps.correctCart(session, [id], warehouseId),
  ]);
  return { key: target.key, answers };
}

/**
 * Asks for a product's answers before the search has confirmed the pick
 * (a scanned code the catalogue already knows), so both travel at once.
 */
export function askProductAhead(id: Id, deps = addProductDeps): ProductRequests | null {
  const session = currentSession();
  if (!session) return null;
  const asked = askProduct(session, id, pickTarget(session, id), deps);
  // The pick may never come; a failure nobody waits for is no error.
  asked.answers.catch(() => undefined);
  return asked;
}

export interface PickOptions {
  /**
   * The search text that found this product. Only that text leaves the field:
   * the characters of a next scan typed meanwhile stay.
   */
  searchedText?: string;
  /** Answers already asked for while the search ran; used when they are this pick's. */
  ahead?: ProductRequests | null;
  /**
   * The code left the field when Enter ended it: the field and any list now
   * belong to what was typed since.
   */
  leaveField?: boolean;
}

/**
 * What the search field keeps once `searched` was picked from it: the rest
 * typed after it, or null when the field holds something else by now.
 */
export function textAfterPick(current: string, searched: string | undefined): string | null {
  if (searched === undefined || current === searched) return "";
  if (searched !== "" && current.startsWith(searched)) return current.slice(searched.length);
  return null;
}

function clearSearch(options: PickOptions): void {
  if (options.leaveField) return;
  const field = productSearchField();
  const rest = textAfterPick(
    field?.value ?? useProductSearch.getState().text,
    options.searchedText,
  );
  if (rest !== null) {
    // Written straight into the field in this same task, so no key of a next
    // scan can land between reading the field and emptying it.
    if (field && field.value !== rest) field.value = rest;
    setSearchTextHook(rest);
  }
  if (resultsOpen()) clearResults();
}

// The search field's setter, which also tells the debounced search; set by it.
let setSearchTextHook: (text: string) => void = (text) => useProductSearch.setState({ text });
export function setSearchTextSetter(setter: (text: string) => void): void {
  setSearchTextHook = setter;
}

function resultMessage(displayName: string, qty: number, exceed: boolean, belowCost: boolean) {
  const base = displayName + ADD_RESULT_QTY + formatAmount(qty);
  if (exceed) return base + ADD_RESULT_EXCEED;
  if (belowCost) return base + ADD_RESULT_BELOW_COST;
  return base;
}

/**
 * The single entry of every pick: asks for the detail, last prices and stock
 * together, builds the line and merges it into the cart as the cart is when
 * the answers arrive (so quick scans of one product add up), or opens the
 * line editor in edit mode.
 */
export async function addProductToCart(
  product: ProductRow,
  origin: PickOrigin = "pos",
  options: PickOptions = {},
  deps = addProductDeps,
): Promise<void> {
  const session = currentSession();
  if (!session) return;
  useProductSearch.setState({ origin });
  const mode = deps.mode();
  const key = String(product.id);
  if (mode === "edit") {
    if (fetching.has(key)) return;
    fetching.add(key);
  }
  try {
    let answers: ProductAnswers;
    markPick("ruvel-product-requests-sent");
    const target = pickTarget(session, product.id);
    const shelf = String(target.warehouseId ?? "");
    const fromCache = (): ProductAnswers =>
      cachedPickAnswers(product, deps.cachedDetail(session.host, shelf, product.id));
    const offline = deps.sellingOffline();
    const requests = offline
      ? Promise.resolve(fromCache())
      : options.ahead?.key === target.key
        ? options.ahead.answers
        : askProduct(session, product.id, target, deps).answers;
    if (resultsOpen() && !options.leaveField) clearResults();
    // A direct add empties the field only after the new line is painted:
    // changing a focused field costs the page a render that the answers and
    // the line would otherwise wait behind.
    if (mode === "edit") clearSearch(options);
    try {
      answers = await requests;
      if (!offline) deps.rememberDetail(session.host, shelf, answers[0]);
    } catch (failure) {
      // Unanswered because the till just went offline: the cache answers instead.
      if (deps.sellingOffline()) answers = fromCache();
      else {
        clearSearch(options);
        showToast(failureText(failure, PRODUCT_DETAIL_FAILED, { hostText: false }));
        return;
      }
    }
    markPick("ruvel-product-requests-answered");
    // Another shop's product never lands in this cart.
    if (currentSession()?.host !== session.host) {
      clearSearch(options);
      return;
    }
    const [detailAnswer, lastPrices, stockAnswer] = answers;
    const detail = decodeProductDetail(detailAnswer) ?? product;
    const line = buildCartLine({
      picked: product,
      detail,
      lastPrices: decodeLastPriceRows(lastPrices),
      stockRows: decodeStockCheckRows(stockAnswer),
    });
    if (mode === "edit") {
      openLineEditor(line, true, origin);
      return;
    }
    const top = addCartLine(line);
    markPick("ruvel-line-added");
    const status = lineStatus(top);
    showToast(resultMessage(top.displayName, top.qty, status.exceed, status.belowCost));
    focusAfterPick(origin);
    deps.afterPaint(() => clearSearch(options));
  } finally {
    if (mode === "edit") fetching.delete(key);
  }
}
