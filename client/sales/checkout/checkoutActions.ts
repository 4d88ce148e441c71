import { submitSale, saleIdOf, type SaleSubmission, type Session } from "../../core/api";
import { updateCustomerPhone, checkCustomerPhone } from "../../core/api/customers";
import { verifyPosBankMutation } from "../../core/api/bankMutations";
import { saveCartSnapshotNow } from "../../core/frame/cartPersistence";
import { readRecord, readText } from "../../core/records/read";
import { customerDisplayName } from "../../core/records/customer";
import type { PaymentEntry } from "../../core/records/payment";
import { showToast } from "../../core/state/chrome";
import { useConfigStore } from "../../core/state/config";
import { currentSession } from "../../core/state/currentSession";
import { useWorkStore } from "../../core/state/work";
import { newPaymentEntry } from "../../core/records/payment";
import { cartTotals, isProblem, lineStatus } from "../cart/model/cartModel";
import { checkCartStock } from "../cart/model/stockCheck";
import { forgetLoadedOpenOrder, loadedOpenOrderId } from "../cart/model/openOrderLink";
import {
  chosenCustomer,
  effectivePhone,
  mutationDateOf,
  resetForm,
  closePayment,
  useCheckout,
} from "./checkoutState";
import { rememberSentForm, saleKey, takenOffline, wentOut, type SentForm } from "./pendingSale";
import { isMutationMissing, remainingOf } from "./paymentModel";
import { needsTransferCheck } from "../payments/paymentRules";
import {
  KEEP_STALE_RESERVATION,
  runTransferCheck,
  transferCheckRequest,
} from "../payments/transferCheck";
import { resetToDefaultCustomer } from "../customers/defaultCustomer";
import { isValidPhone, normalizePhone } from "../customers/phone";
import { printLocalReceipt, printSale, salePrinter } from "./printSale";
import {
  offlineCashier,
  requestUnanswered,
  sellingOffline,
  useOfflineStore,
} from "../../core/status/offline";
import { classifySaleFailure } from "../offline/saleFailure";
import { offlinePrintData, offlineSaleRefusal, queueOfflineSale } from "../offline/offlineCheckout";
import {
  OFFLINE_QUEUE_FAILED,
  OFFLINE_RECEIPT_HEADING,
  offlineSaleStored,
  offlineSaleStoredNoPrinter,
} from "../offline/texts";
import { buildSaleSubmission, resolveBiller } from "./saleBuilder";
import { failureText, refusalText } from "../../core/api/failure";

export const checkoutDeps = {
  submitSale: (session: Session, sale: SaleSubmission) => submitSale(session, sale),
  updateCustomerPhone: (session: Session, customerId: string, phone: string) =>
    updateCustomerPhone(session, customerId, phone),
  checkCustomerPhone: (session: Session, customerId: string, phone: string) =>
    checkCustomerPhone(session, customerId, phone),
  verifyPosBankMutation,
  checkCartStock: () => checkCartStock(),
  printSale,
  printLocalReceipt,
  salePrinter,
  saveCartSnapshotNow,
  queueOfflineSale,
};

export { saleKey };

const toast = (message: string) => showToast(message);

/** F10 and the Payment button: refresh stock and costs, then open the form when nothing is a problem. */
export async function openPayment(): Promise<void> {
  const state = useCheckout.getState();
  if (useWorkStore.getState().cart.length === 0 || state.stockChecking || state.open) return;
  useCheckout.setState({ stockChecking: true });
  toast("Memeriksa stok dan HPP terbaru…");
  try {
    const lines = await checkoutDeps.checkCartStock();
    const problems = lines.filter((line) => isProblem(lineStatus(line))).length;
    if (problems > 0) {
      toast(`${problems} item perlu diperiksa: stok tidak cukup atau harga di bawah modal/HPP.`);
      return;
    }
    if (useWorkStore.getState().cart.length === 0) return;
    resetForm();
    toast("");
  } catch (failure) {
    toast(failureText(failure, "Koreksi cart gagal."));
  } finally {
    useCheckout.setState({ stockChecking: false });
  }
}

/** The "Cek Mutasi" button of a bank row. */
export async function checkPaymentMutation(index: number): Promise<void> {
  const row = useCheckout.getState().rows[index];
  const session = currentSession();
  if (!row || !session) return;
  const request = transferCheckRequest({
    method: row.method,
    amount: row.amount,
    senderName: row.mutationSender,
    date: mutationDateOf(row),
  });
  if (!request) {
    toast("Jumlah, nama pengirim, dan tanggal wajib diisi.");
    return;
  }
  const checking = { ...row, mutationChecking: true, mutationToken: "" };
  const generation = useCheckout.getState().generation;
  useCheckout.setState((state) => {
    const rows = [...state.rows];
    rows[index] = checking;
    return { rows };
  });
  // The answer belongs to this row object: an edit, a removal or a close since then outdates it.
  const current = () => {
    const state = useCheckout.getState();
    return state.rows.includes(checking) && state.generation === generation;
  };
  const result = await runTransferCheck(
    () => checkoutDeps.verifyPosBankMutation(session, request),
    current,
    KEEP_STALE_RESERVATION,
  );
  if (result.outcome === "stale") return;
  toast(result.notice);
  const settled: PaymentEntry = {
    ...checking,
    mutationToken: result.outcome === "verified" ? result.token : "",
    mutationChecking: false,
  };
  useCheckout.setState((state) => ({
    rows: state.rows.map((entry) => (entry === checking ? settled : entry)),
  }));
}

/** After a stored sale: the next customer starts from a clean screen. */
function resetScreen(): void {
  resetToDefaultCustomer(useConfigStore.getState().config);
  useWorkStore.setState({ note: "", staffNote: "" });
  useWorkStore.getState().setCart([]);
  forgetLoadedOpenOrder();
  useCheckout.setState({ rows: [newPaymentEntry("CASH")], counts: [{}] });
}

async function updatePhoneFirst(session: Session, customerId: string): Promise<boolean> {
  const state = useCheckout.getState();
  const customer = chosenCustomer();
  const phone = normalizePhone(effectivePhone(state));
  if (!isValidPhone(phone)) {
    useCheckout.setState({
      phoneEdited: true,
      phoneError: "Nomor HP/WA wajib diawali 08 dan minimal 10 digit.",
    });
    return false;
  }
  if (state.phoneChecking || state.phoneError !== "") {
    useCheckout.setState({ phoneEdited: true });
    return false;
  }
  if (phone === normalizePhone(customer?.phone ?? "")) return true;
  useCheckout.setState({ saving: true });
  try {
    await checkoutDeps.updateCustomerPhone(session, customerId, phone);
    const work = useWorkStore.getState();
    if (work.customer) work.setCustomer({ ...work.customer, phone });
    return true;
  } catch (failure) {
    useCheckout.setState({
      phoneError: failureText(failure, "Gagal memperbarui nomor customer."),
      saving: false,
    });
    return false;
  }
}

function isUnansweredSale(failure: unknown): boolean {
  return classifySaleFailure(failure).kind === "unanswered";
}

/**
 * The sale into the offline queue under its kept key, then its receipt from
 * local data, then the screen reset as after any sale. A sale that went out
 * under this key keeps its form as sent; one that never did gains the offline
 * line in its staff note. Nothing prints until the sale is on disk.
 */
async function sellOffline(session: Session, sale: SaleSubmission, form: SentForm): Promise<void> {
  const alreadySent = wentOut(form.key);
  useCheckout.setState({ saving: true });
  rememberSentForm(alreadySent ? form : { ...form, queuedOffline: true });
  // The key on disk with the cart: a cut before the reset finds the queued sale again.
  await checkoutDeps.saveCartSnapshotNow();
  let queued: Awaited<ReturnType<typeof queueOfflineSale>>;
  try {
    queued = await checkoutDeps.queueOfflineSale({
      host: session.host,
      sale,
      key: form.key,
      alreadySent,
      cashier: offlineCashier(),
    });
  } catch (failure) {
    toast(failureText(failure, OFFLINE_QUEUE_FAILED));
    return;
  }
  const printer = checkoutDeps.salePrinter();
  if (printer !== "") {
    toast(offlineSaleStored(queued.provisionalNumber));
    const customer = chosenCustomer();
    const printData = offlinePrintData({
      sale,
      queued,
      config: useConfigStore.getState().config,
      customerName: readText(customer?.name) || customerDisplayName(customer),
    });
    await checkoutDeps.printLocalReceipt({ printData, heading: OFFLINE_RECEIPT_HEADING }, printer);
  } else {
    toast(offlineSaleStoredNoPrinter(queued.provisionalNumber));
  }
  saleKey.drop();
  resetScreen();
  closePayment();
  await checkoutDeps.saveCartSnapshotNow();
}

/** "Proses Pembayaran" and Ctrl+Enter. One submission at a time, from the first check to the end of printing. */
export async function submitCheckout(): Promise<void> {
  const state = useCheckout.getState();
  const config = useConfigStore.getState().config;
  const customer = chosenCustomer();
  const { warehouseId, billerId } = useConfigStore.getState();
  const work = useWorkStore.getState();
  if (state.submitting || state.saving || !config || !customer || warehouseId === "") return;
  if (work.cart.length === 0) return;
  const session = currentSession();
  if (!session) return;
  // Set before any await: a second press finds it at once.
  useCheckout.setState({ submitting: true });
  try {
    const total = cartTotals(work.cart).total;
    // Offline, before anything that needs the shop (the phone update among them).
    const offlineRefusal = sellingOffline() ? offlineSaleRefusal(total, state.rows) : null;
    if (offlineRefusal) {
      toast(offlineRefusal);
      return;
    }
    if (isMutationMissing(state.rows, config.bank_mutation)) {
      toast("Semua pembayaran bank wajib diverifikasi atau memiliki alasan bypass.");
      return;
    }
    const remaining = remainingOf(total, state.rows);
    const customerId = readText(customer.id);
    if (remaining > 0 && !(await updatePhoneFirst(session, customerId))) return;
    const biller = resolveBiller(billerId, config);
    if (biller === "") {
      toast("Biller belum tersedia pada konfigurasi POS.");
      return;
    }
    const current = useCheckout.getState();
    const sale = buildSaleSubmission({
      customerId,
      warehouseId,
      billerId: biller,
      cart: useWorkStore.getState().cart,
      rows: current.rows,
      note: useWorkStore.getState().note,
      staffNote: useWorkStore.getState().staffNote,
      dueDate: remaining > 0 ? current.dueDate : "",
      openOrderId: loadedOpenOrderId(),
    });
    const idempotencyKey = saleKey.keyFor(sale);
    const form: SentForm = {
      key: idempotencyKey,
      rows: current.rows,
      dueDate: current.dueDate,
      note: useWorkStore.getState().note,
      staffNote: useWorkStore.getState().staffNote,
    };
    if (sellingOffline() || takenOffline(idempotencyKey)) {
      await sellOffline(session, sale, form);
      return;
    }
    useCheckout.setState({ saving: true });
    rememberSentForm(form);
    // On disk before the request leaves: if the app dies before the answer,
    // the restored cart is retried under this key and stored once.
    await checkoutDeps.saveCartSnapshotNow();
    let answer: Record<string, unknown>;
    try {
      answer = readRecord(await checkoutDeps.submitSale(session, { ...sale, idempotencyKey }));
    } catch (failure) {
      if (useOfflineStore.getState().modeOn && isUnansweredSale(failure)) {
        // The shop may hold it already: it goes to the queue as it went out.
        requestUnanswered();
        const refusal = offlineSaleRefusal(total, current.rows);
        if (refusal) toast(refusal);
        else await sellOffline(session, sale, form);
        return;
      }
      toast(failureText(failure, "Penjualan gagal disimpan."));
      return;
    }
    if (answer.success !== true) {
      toast(refusalText(answer, "Penjualan gagal disimpan.", true));
      return;
    }
    const printer = checkoutDeps.salePrinter();
    const saleId = saleIdOf(answer);
    const reference = readText(answer.reference_no);
    if (printer !== "" && saleId !== undefined) {
      toast(`Penjualan ${reference} tersimpan · menyiapkan struk…`);
      // The only print call site of checkout; the form stays up (and the cart
      // takes no input) until the receipt is done and the screen is reset.
      await checkoutDeps.printSale(saleId, printer);
    } else if (printer !== "") {
      toast(
        `Penjualan ${reference} tersimpan, tetapi ID penjualan untuk mencetak tidak diterima server.`,
      );
    } else {
      toast(
        reference !== ""
          ? `Penjualan berhasil · ${reference}. Printer belum dipilih.`
          : "Penjualan berhasil. Printer belum dipilih.",
      );
    }
    // The sold cart and its key leave the disk together, and at once: a cut
    // while printing restores both (the retry gets the stored sale back), and
    // a cut after this restores neither. Never the cart without its key.
    saleKey.drop();
    resetScreen();
    closePayment();
    await checkoutDeps.saveCartSnapshotNow();
  } finally {
    useCheckout.setState({ saving: false });
    useCheckout.setState({ submitting: false });
  }
}

/** Whether a row shows the mutation block. */
export function rowNeedsMutation(index: number): boolean {
  const row = useCheckout.getState().rows[index];
  return (
    row !== undefined &&
    needsTransferCheck(useConfigStore.getState().config?.bank_mutation, row.method, row.amount)
  );
}
