import { create } from "zustand";
import {
  deleteOpenOrder,
  getOpenOrder,
  holdSale,
  listOpenOrders,
  type HoldSubmission,
  type Session,
} from "../../core/api";
import { KEY_PREFIX } from "../../core/api/idempotency";
import { onSessionReset } from "../../core/frame/sessionReset";
import { formatRupiah } from "../../core/format/rupiah";
import type { CartLine } from "../../core/records/cartLine";
import { customerDisplayName, decodeCustomer } from "../../core/records/customer";
import {
  decodeOpenOrderDetail,
  decodeOpenOrderRows,
  type OpenOrderItem,
  type OpenOrderRow,
} from "../../core/records/openOrder";
import { readRecord, readText, sameId } from "../../core/records/read";
import { showToast } from "../../core/state/chrome";
import { useConfigStore } from "../../core/state/config";
import { currentSession } from "../../core/state/currentSession";
import { useWorkStore } from "../../core/state/work";
import { setActiveLine } from "../cart/model/cartState";
import { useCheckout } from "../checkout/checkoutState";
import { KeptKey } from "../../core/api/keptKey";
import { saleLines } from "../checkout/saleBuilder";
import {
  forgetLoadedOpenOrder,
  loadedOpenOrderId,
  setLoadedOpenOrder,
} from "../cart/model/openOrderLink";
import { offlineRefusal } from "../../core/status/offline";
import { failureText, refusalText } from "../../core/api/failure";

export const HOLD_LAYER = "hold-confirm";
export const OPEN_ORDERS_LAYER = "open-orders";
export const DELETE_ORDER_LAYER = "delete-open-order-confirm";
export const REPLACE_CART_LAYER = "replace-cart-confirm";

interface OpenOrdersState {
  holdConfirm: boolean;
  /** The hold is being sent. */
  saving: boolean;
  listOpen: boolean;
  rows: OpenOrderRow[];
  highlight: number;
  busy: boolean;
  /** The id awaiting the delete confirmation, or "". */
  deleteId: string;
  /** The id awaiting the replace-cart question, or "". */
  replaceId: string;
}

export const useOpenOrders = create<OpenOrdersState>()(() => ({
  holdConfirm: false,
  saving: false,
  listOpen: false,
  rows: [],
  highlight: 0,
  busy: false,
  deleteId: "",
  replaceId: "",
}));

export const openOrderDeps = {
  holdSale: (session: Session, hold: HoldSubmission, key: string) => holdSale(session, hold, key),
  listOpenOrders: (session: Session) => listOpenOrders(session, 1),
  getOpenOrder: (session: Session, id: string) => getOpenOrder(session, id),
  deleteOpenOrder: (session: Session, id: string) => deleteOpenOrder(session, id),
};

/** A hold whose answer was lost is retried with the same key while unchanged. */
export const holdKey = new KeptKey(KEY_PREFIX.hold, { session: "keepOnReauth" });

function nameOf(list: unknown, id: string): string {
  if (!Array.isArray(list)) return "";
  const found = list.map(readRecord).find((entry) => sameId(entry.id, id));
  return found ? readText(found.name) : "";
}

const holding = () => useOpenOrders.getState().saving;

/** No hold starts while one is sent, nor while this cart is being sold. */
export const holdBlocked = (): boolean => holding() || useCheckout.getState().saving;

export function openHoldConfirm(): void {
  if (useWorkStore.getState().cart.length === 0 || holdBlocked()) return;
  useOpenOrders.setState({ holdConfirm: true });
}

export function closeHoldConfirm(): void {
  if (holding()) return;
  useOpenOrders.setState({ holdConfirm: false });
}

export async function holdCart(): Promise<void> {
  const work = useWorkStore.getState();
  const customer = decodeCustomer(work.customer);
  const { warehouseId, billerId, config } = useConfigStore.getState();
  const session = currentSession();
  if (holdBlocked() || !session) return;
  if (!customer || warehouseId === "" || billerId === "" || work.cart.length === 0) {
    showToast("Customer, gudang, biller, dan cart harus tersedia.");
    return;
  }
  const offline = offlineRefusal();
  if (offline) {
    showToast(offline);
    return;
  }
  useOpenOrders.setState({ saving: true });
  try {
    // The display name falls back to "Customer", so the note never needs the time.
    const customerName = customerDisplayName(customer) || "Customer";
    const hold: HoldSubmission = {
      customerId: readText(customer.id),
      warehouseId,
      billerId,
      customerName,
      warehouseName: nameOf(config?.warehouses, warehouseId),
      billerName: nameOf(config?.billers, billerId),
      note: work.note.trim() || customerName,
      staffNote: work.staffNote,
      products: saleLines(work.cart),
    };
    const key = holdKey.keyFor(hold);
    let answer: Record<string, unknown>;
    try {
      answer = readRecord(await openOrderDeps.holdSale(session, hold, key));
    } catch (failure) {
      showToast(failureText(failure, "Gagal menyimpan hold."));
      return;
    }
    if (answer.success !== true) {
      showToast(refusalText(answer, "Gagal menyimpan hold.", true));
      return;
    }
    holdKey.drop();
    useWorkStore.getState().setCart([]);
    useWorkStore.getState().setNotes("", "");
    forgetLoadedOpenOrder();
    useOpenOrders.setState({ holdConfirm: false });
    showToast("Bill berhasil disimpan ke Open Order.");
  } finally {
    useOpenOrders.setState({ saving: false });
  }
}

export async function openOpenOrders(): Promise<void> {
  const session = currentSession();
  if (!session || useOpenOrders.getState().listOpen) return;
  // Rows of an earlier opening may be stale: the list shows its loading text until the answer.
  useOpenOrders.setState({ listOpen: true, busy: true, highlight: 0, rows: [] });
  try {
    const rows = decodeOpenOrderRows(await openOrderDeps.listOpenOrders(session));
    useOpenOrders.setState({ rows: rows.slice(0, 10) });
  } catch (failure) {
    showToast(failureText(failure, "Gagal memuat Open Order."));
  } finally {
    useOpenOrders.setState({ busy: false });
  }
}

export function closeOpenOrders(): void {
  if (useOpenOrders.getState().busy) return;
  useOpenOrders.setState({ listOpen: false, deleteId: "", replaceId: "" });
}

export function moveHighlight(step: 1 | -1): void {
  const { rows, highlight, busy } = useOpenOrders.getState();
  if (busy || rows.length === 0) return;
  useOpenOrders.setState({ highlight: Math.max(0, Math.min(rows.length - 1, highlight + step)) });
}

export function rowTitle(row: OpenOrderRow): string {
  return row.suspend_note || `Order #${readText(row.id)}`;
}

export function rowCustomer(row: OpenOrderRow): string {
  return row.customer || row.customer_name || "-";
}

export function rowTotal(row: OpenOrderRow): string {
  // The backend's own text wins when it sends one.
  return row.total_formatted ? `Rp${row.total_formatted}` : formatRupiah(row.total);
}

/** The items of an open order as cart lines, the first item at the bottom. */
export function openOrderLines(items: readonly OpenOrderItem[], orderId: string): CartLine[] {
  const lines = items.map((item): CartLine => {
    const productId = readText(item.product_id);
    const unitId = item.product_unit_id ?? null;
    return {
      ...item,
      id: productId,
      cartId: `open-${orderId}-${productId}-${unitId === null ? "unit" : readText(unitId)}`,
      displayName: item.product_name || "Produk",
      qty: item.quantity ?? 1,
      salePrice: item.real_unit_price ?? item.unit_price ?? 0,
      unit: item.product_unit_name || item.product_unit_code || "pcs",
      unitId: unitId === null ? null : readText(unitId),
      konversi: item.konversi || 1,
      discount: item.item_discount ?? item.discount ?? 0,
      fee: item.fee ?? item.unit_price ?? 0,
      admin: item.admin ?? 0,
      serialNo: item.serial_no,
      expiredProduct: item.expired_product,
      cost_price: item.cost_price ?? 0,
      avg_hpp: item.avg_hpp ?? 0,
    };
  });
  return lines.reverse();
}

/** Loading over lines the cashier has in the cart asks first. */
export function chooseOpenOrder(id: string): void {
  if (id === "" || useOpenOrders.getState().busy) return;
  if (useWorkStore.getState().cart.length > 0) {
    useOpenOrders.setState({ replaceId: id });
    return;
  }
  void loadOpenOrder(id);
}

export function cancelReplace(): void {
  useOpenOrders.setState({ replaceId: "" });
}

export function confirmReplace(): void {
  const id = useOpenOrders.getState().replaceId;
  useOpenOrders.setState({ replaceId: "" });
  if (id !== "") void loadOpenOrder(id);
}

export async function loadOpenOrder(id: string): Promise<void> {
  const session = currentSession();
  if (!session) return;
  useOpenOrders.setState({ busy: true });
  try {
    const answer = readRecord(await openOrderDeps.getOpenOrder(session, id));
    if (answer.success !== true) {
      showToast(readText(answer.message) || "Open Order tidak ditemukan.");
      return;
    }
    const { sale, items } = decodeOpenOrderDetail(answer);
    const orderId = readText(sale.id) || id;
    const lines = openOrderLines(items, orderId);
    useWorkStore.getState().setCart(lines);
    setActiveLine(0);
    setLoadedOpenOrder(orderId);
    const config = useConfigStore.getState();
    if (sale.warehouse_id !== "") config.setWarehouse(sale.warehouse_id);
    if (sale.biller_id !== "") config.setBiller(sale.biller_id);
    useWorkStore.getState().setCustomer({
      id: sale.customer_id,
      name: sale.customer || sale.customer_name || "Customer",
      phone: sale.customer_phone,
      payment_term: sale.payment_term,
    });
    useWorkStore.getState().setNotes(sale.note, sale.staff_note);
    useOpenOrders.setState({ listOpen: false });
    showToast(`Open Order #${orderId} dimuat ke cart.`);
  } catch (failure) {
    showToast(failureText(failure, "Gagal membuka Open Order."));
  } finally {
    useOpenOrders.setState({ busy: false });
  }
}

export function askDeleteOpenOrder(id: string): void {
  if (!useOpenOrders.getState().busy) useOpenOrders.setState({ deleteId: id });
}

export function cancelDeleteOpenOrder(): void {
  if (!useOpenOrders.getState().busy) useOpenOrders.setState({ deleteId: "" });
}

export async function confirmDeleteOpenOrder(): Promise<void> {
  const { deleteId: id, busy } = useOpenOrders.getState();
  const session = currentSession();
  if (id === "" || busy || !session) return;
  useOpenOrders.setState({ deleteId: "", busy: true });
  try {
    const answer = readRecord(await openOrderDeps.deleteOpenOrder(session, id));
    if (answer.success === false) {
      showToast(refusalText(answer, "Gagal menghapus Open Order."));
      return;
    }
    useOpenOrders.setState((state) => ({
      rows: state.rows.filter((row) => !sameId(row.id, id)),
    }));
    if (sameId(loadedOpenOrderId(), id)) forgetLoadedOpenOrder();
    showToast(`Open Order #${id} berhasil dihapus.`);
  } catch (failure) {
    showToast(failureText(failure, "Gagal menghapus Open Order."));
  } finally {
    useOpenOrders.setState({ busy: false });
  }
}

/**
 * The loaded order belongs to the cart: an emptied cart (cleared, held, sold)
 * drops it. Another shop's order never goes with this shop's sale; a
 * re-authentication or a sign-in on the same shop keeps it.
 */
export function followOpenOrderLink(): () => void {
  const stopCart = useWorkStore.subscribe((state, previous) => {
    if (state.cart.length === 0 && previous.cart.length > 0) forgetLoadedOpenOrder();
  });
  const stopKey = holdKey.followSession();
  const stopReset = onSessionReset((reset) => {
    if (reset.kind === "shopChange" || reset.kind === "signOut") forgetLoadedOpenOrder();
    if (reset.kind !== "reauth") {
      useOpenOrders.setState({ holdConfirm: false, listOpen: false, deleteId: "", replaceId: "" });
    }
  });
  return () => {
    stopCart();
    stopKey();
    stopReset();
  };
}
