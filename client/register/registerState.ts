import { create } from "zustand";
import {
  addRegisterCash,
  closeRegister,
  getRegisterCashHistory,
  getRegisterPaymentHistory,
  getRegisterPaymentMethods,
  getRegisterSummary,
  getRegisterTransactions,
  openRegister,
  type Session,
} from "../core/api";
import { KEY_PREFIX } from "../core/api/idempotency";
import { closePanel, openPanel } from "../core/frame/windowChrome";
import {
  decodeRegisterCashRows,
  decodeRegisterPaymentRows,
  decodeRegisterSummary,
  decodeRegisterTransactionRows,
  type RegisterCashRow,
  type RegisterMethodRow,
  type RegisterPaymentRow,
  type RegisterSummary,
  type RegisterTransactionRow,
} from "../core/records/register";
import { showToast, useChromeStore } from "../core/state/chrome";
import { currentSession, stillCurrent } from "../core/state/currentSession";
import { returnFocus } from "../core/ui/dialogs/stack";
import { salePrinter, usePrinterState } from "../receipts";
import { printRegisterSummary } from "../receipts/summary/printRegisterSummary";
import type { CountedAmounts } from "../receipts/summary/summaryFigures";
import { KeptKey } from "../core/api/keptKey";
import {
  closeFormFrom,
  countedFrom,
  digitsAmount,
  findCashMethod,
  isOpen,
  retainMethods,
  rupiah,
  type CloseForm,
} from "./registerModel";
import * as T from "./texts";
import { offlineRefusal, unsentRefusal } from "../core/status/offline";
import { failureText, refusal } from "../core/api/failure";
import { isUnanswered } from "../core/api/transport";
import { useOfflineStore } from "../core/status/offline";
import { recallForStart, rememberForSessionUser } from "../core/store/startCache";

export interface RegisterState {
  summary: RegisterSummary | null;
  /** The open-register dialog must be shown. */
  required: boolean;
  /** One flag for open, add cash and close. */
  busy: boolean;
  panelLoading: boolean;
  methods: RegisterMethodRow[];
  cashHistory: RegisterCashRow[];
  transactions: RegisterTransactionRow[];
  expanded: string[];
  histories: Record<string, RegisterPaymentRow[]>;
  historyErrors: Record<string, string>;
  loadingCode: string;
  openForm: { cash: string; note: string };
  addCashOpen: boolean;
  addCashForm: { amount: string; note: string };
  closeOpen: boolean;
  closeForm: CloseForm;
}

const initial = (): RegisterState => ({
  summary: null,
  required: false,
  busy: false,
  panelLoading: false,
  methods: [],
  cashHistory: [],
  transactions: [],
  expanded: [],
  histories: {},
  historyErrors: {},
  loadingCode: "",
  openForm: { cash: "", note: "" },
  addCashOpen: false,
  addCashForm: { amount: "", note: "" },
  closeOpen: false,
  closeForm: { cash: "", transfer: "", card: "", note: "" },
});

export const useRegister = create<RegisterState>()(initial);

export const registerDeps = {
  getRegisterSummary: (session: Session) => getRegisterSummary(session),
  getRegisterPaymentMethods: (session: Session) => getRegisterPaymentMethods(session),
  getRegisterCashHistory: (session: Session) => getRegisterCashHistory(session),
  getRegisterTransactions: (session: Session) => getRegisterTransactions(session),
  getRegisterPaymentHistory: (session: Session, code: string) =>
    getRegisterPaymentHistory(session, code),
  openRegister: (session: Session, amount: number, note: string, key: string) =>
    openRegister(session, amount, note, key),
  addRegisterCash: (session: Session, amount: number, note: string, key: string) =>
    addRegisterCash(session, amount, note, key),
  closeRegister: (session: Session, closing: Parameters<typeof closeRegister>[1], key: string) =>
    closeRegister(session, closing, key),
  printRegisterSummary: (
    printer: string,
    summary: RegisterSummary,
    counted: CountedAmounts,
    paper: string,
  ) => printRegisterSummary(printer, summary, counted, paper),
  /** The chosen printer, read at the moment of printing; "" is none. */
  printer: () => salePrinter(),
  paper: () => usePrinterState.getState().paper,
  openPanel: () => openPanel("register"),
  rememberForSessionUser,
  recallForStart,
};

// Kept while the form is unchanged, so a retry after a lost answer books once.
export const openKey = new KeptKey(KEY_PREFIX.registerOpen, { session: "keepOnReauth" });
export const addCashKey = new KeptKey(KEY_PREFIX.registerAddCash, { session: "keepOnReauth" });
export const closeKey = new KeptKey(KEY_PREFIX.registerClose, { session: "keepOnReauth" });

const set = (partial: Partial<RegisterState>) => useRegister.setState(partial);

/** The backend's figures now, decoded. */
async function readSummary(session: Session): Promise<RegisterSummary> {
  return decodeRegisterSummary(await registerDeps.getRegisterSummary(session));
}
const get = () => useRegister.getState();

let checkCounter = 0;

/** Reads the register state for a new session; no open register brings up the dialog. */
export async function checkOpenRegister(): Promise<void> {
  const session = currentSession();
  if (!session) return;
  const mine = ++checkCounter;
  try {
    const answer = await registerDeps.getRegisterSummary(session);
    const summary = decodeRegisterSummary(answer);
    if (mine !== checkCounter || !stillCurrent(session)) return;
    set({ summary, required: !isOpen(summary) });
    registerDeps.rememberForSessionUser(session, "register", answer).catch(() => undefined);
  } catch (failure) {
    if (mine !== checkCounter || !stillCurrent(session)) return;
    // Selling offline, a start without the shop's server keeps the last known register.
    const cached =
      isUnanswered(failure) && useOfflineStore.getState().modeOn
        ? await registerDeps.recallForStart(session, "register")
        : null;
    if (mine !== checkCounter || !stillCurrent(session)) return;
    if (cached) {
      const summary = decodeRegisterSummary(cached);
      set({ summary, required: !isOpen(summary) });
      return;
    }
    // The screen stays usable; the backend refuses sales without a register anyway.
    showToast(failureText(failure, T.CHECK_FAILED, { hostText: false }));
  }
}

/** A newer check or a sign-out makes an older answer worthless. */
export function forgetRegister(): void {
  checkCounter += 1;
  panelCounter += 1;
  useRegister.setState(initial());
}

/** Reads the summary; null when the read fails. */
async function summaryOrNull(session: Session): Promise<RegisterSummary | null> {
  try {
    return await readSummary(session);
  } catch {
    return null;
  }
}

/** Shows a refusal, if any; true when there was one. */
function refused(text: string | null): boolean {
  if (text !== null) showToast(text);
  return text !== null;
}

/** Sales sold offline must reach the shop before the shift ends; offline the shop cannot close it. */
function closeRefusal(): string | null {
  return unsentRefusal() ?? offlineRefusal();
}

export function setOpenField(field: "cash" | "note", value: string): void {
  set({ openForm: { ...get().openForm, [field]: value } });
}

export async function confirmOpenRegister(): Promise<void> {
  const session = currentSession();
  if (get().busy || !session) return;
  if (refused(offlineRefusal())) return;
  const { cash, note } = get().openForm;
  const amount = digitsAmount(cash);
  set({ busy: true });
  try {
    let failure: unknown = null;
    try {
      const key = openKey.keyFor({ amount, note });
      const answer = await registerDeps.openRegister(session, amount, note, key);
      failure = refusal(answer, T.OPEN_FAILED);
    } catch (error) {
      failure = error;
    }
    // Whatever came back, the backend's figures say whether a register is open
    // now: a lost answer to an open that went through, retried and refused as
    // "already open", is an open register all the same.
    let summary: RegisterSummary | null = null;
    try {
      summary = await readSummary(session);
    } catch (error) {
      failure ??= error;
    }
    if (!stillCurrent(session)) return;
    if (summary && isOpen(summary)) {
      openKey.drop();
      set({ summary, required: false, openForm: { cash: "", note: "" } });
      showToast(T.OPENED);
      queueMicrotask(() => returnFocus());
      return;
    }
    if (summary) set({ summary });
    showToast(failureText(failure, T.OPEN_FAILED, { hostText: false }));
  } finally {
    set({ busy: false });
  }
}

let panelCounter = 0;

export async function openRegisterPanel(): Promise<void> {
  if (useChromeStore.getState().panel !== "register") {
    try {
      await registerDeps.openPanel();
    } catch (failure) {
      showToast(
        failureText(failure, T.WINDOW_FAILED_PREFIX, {
          prefix: T.WINDOW_FAILED_PREFIX,
        }),
      );
      return;
    }
    if (useChromeStore.getState().panel !== "register") return;
  }
  await loadRegisterPanel();
}

export async function loadRegisterPanel(): Promise<void> {
  const session = currentSession();
  if (!session) return;
  const mine = ++panelCounter;
  set({ panelLoading: true, expanded: [], histories: {}, historyErrors: {}, loadingCode: "" });
  try {
    const [summary, methodRows, cashRows, transactionRows] = await Promise.all([
      readSummary(session),
      registerDeps.getRegisterPaymentMethods(session),
      registerDeps.getRegisterCashHistory(session),
      registerDeps.getRegisterTransactions(session),
    ]);
    if (mine !== panelCounter || !stillCurrent(session)) return;
    const methods = retainMethods(methodRows);
    set({
      summary,
      methods,
      cashHistory: decodeRegisterCashRows(cashRows),
      transactions: decodeRegisterTransactionRows(transactionRows),
    });
    const cash = findCashMethod(methods);
    if (cash && cash.code !== "") void toggleMethodHistory(cash.code);
  } catch (failure) {
    if (mine !== panelCounter) return;
    showToast(failureText(failure, T.PANEL_LOAD_FAILED, { hostText: false }));
  } finally {
    if (mine === panelCounter) set({ panelLoading: false });
  }
}

export async function toggleMethodHistory(code: string): Promise<void> {
  const state = get();
  if (state.expanded.includes(code)) {
    set({ expanded: state.expanded.filter((each) => each !== code) });
    return;
  }
  set({ expanded: [...state.expanded, code] });
  if (code in state.histories || state.loadingCode === code) return;
  const session = currentSession();
  if (!session) return;
  const { [code]: _dropped, ...errors } = state.historyErrors;
  void _dropped;
  set({ loadingCode: code, historyErrors: errors });
  const generation = panelCounter;
  try {
    const rows = decodeRegisterPaymentRows(
      await registerDeps.getRegisterPaymentHistory(session, code),
    );
    // An answer for a code no longer loading still keeps its rows, but never
    // into a panel that has been reloaded since.
    if (generation === panelCounter) set({ histories: { ...get().histories, [code]: rows } });
  } catch (failure) {
    if (generation === panelCounter) {
      set({
        historyErrors: {
          ...get().historyErrors,
          [code]: failureText(failure, T.HISTORY_FAILED, { hostText: false }),
        },
      });
    }
  } finally {
    if (get().loadingCode === code) set({ loadingCode: "" });
  }
}

export function openAddCash(): void {
  if (!isOpen(get().summary)) return;
  set({ addCashOpen: true });
}

export function closeAddCash(): void {
  if (get().busy) return;
  set({ addCashOpen: false });
}

export function setAddCashField(field: "amount" | "note", value: string): void {
  set({ addCashForm: { ...get().addCashForm, [field]: value } });
}

export async function confirmAddCash(): Promise<void> {
  const session = currentSession();
  if (get().busy || !session) return;
  const amount = digitsAmount(get().addCashForm.amount);
  if (amount <= 0) {
    showToast(T.ADD_CASH_ZERO);
    return;
  }
  if (refused(offlineRefusal())) return;
  const note = get().addCashForm.note.trim();
  set({ busy: true });
  try {
    const key = addCashKey.keyFor({ amount, note });
    const answer = await registerDeps.addRegisterCash(session, amount, note, key);
    const refused = refusal(answer, T.ADD_CASH_FAILED);
    if (refused) throw refused;
    // Only the cards follow; the cash history waits for the next panel load.
    const summary = await readSummary(session);
    addCashKey.drop();
    if (!stillCurrent(session)) return;
    set({ summary, addCashOpen: false, addCashForm: { amount: "", note: "" } });
    showToast(T.addCashDone(rupiah(amount)));
  } catch (failure) {
    showToast(failureText(failure, T.ADD_CASH_FAILED, { hostText: false }));
  } finally {
    set({ busy: false });
  }
}

/** Opens the close form from figures read now, not those of when the panel opened. */
export async function startCloseRegister(): Promise<void> {
  const session = currentSession();
  if (get().busy || !session) return;
  if (refused(closeRefusal())) return;
  set({ busy: true });
  try {
    let summary: RegisterSummary;
    try {
      summary = await readSummary(session);
    } catch (failure) {
      showToast(failureText(failure, T.PANEL_LOAD_FAILED, { hostText: false }));
      return;
    }
    if (!stillCurrent(session)) return;
    if (!isOpen(summary)) {
      // Closed elsewhere meanwhile: a register must be opened again.
      set({ summary, required: true });
      closePanel();
      return;
    }
    set({ summary, closeForm: closeFormFrom(summary), closeOpen: true });
    closePanel();
  } finally {
    set({ busy: false });
  }
}

export function setCloseField(field: keyof CloseForm, value: string): void {
  set({ closeForm: { ...get().closeForm, [field]: value } });
}

export function cancelClose(): void {
  if (get().busy) return;
  set({ closeOpen: false });
}

export async function confirmCloseRegister(): Promise<void> {
  const session = currentSession();
  const before = get().summary;
  if (get().busy || !session || !before) return;
  if (refused(closeRefusal())) return;
  const counted = countedFrom(get().closeForm);
  set({ busy: true });
  try {
    const closing = {
      cash: counted.cash,
      transfer: counted.transfer,
      card: counted.cc,
      note: counted.note,
      userId: before.user_id,
    };
    let failure: unknown = null;
    try {
      const answer = await registerDeps.closeRegister(session, closing, closeKey.keyFor(closing));
      failure = refusal(answer, T.CLOSE_FAILED);
    } catch (error) {
      failure = error;
    }
    if (failure !== null) {
      // A lost answer may hide a close that went through; a retry would then be
      // refused as "not open". The backend's figures decide.
      const now = await summaryOrNull(session);
      if (!now || isOpen(now)) {
        showToast(failureText(failure, T.CLOSE_FAILED, { hostText: false }));
        return;
      }
    }
    closeKey.drop();
    const printer = registerDeps.printer();
    let printFailure: unknown = null;
    if (printer !== "") {
      try {
        await registerDeps.printRegisterSummary(printer, before, counted, registerDeps.paper());
      } catch (error) {
        printFailure = error ?? "";
      }
    }
    if (!stillCurrent(session)) return;
    set({ closeOpen: false, summary: null, required: true });
    if (printer === "") showToast(T.CLOSED_NO_PRINTER);
    else if (printFailure === null) showToast(T.CLOSED_PRINTED);
    else {
      showToast(
        failureText(printFailure, T.CLOSED_PRINT_FAILED_PREFIX + T.PRINT_FAILED_FALLBACK, {
          prefix: T.CLOSED_PRINT_FAILED_PREFIX,
        }),
      );
    }
  } finally {
    set({ busy: false });
  }
}

/** An expense needs an open register; without one the open-register dialog comes up. */
export function requireOpenRegister(): boolean {
  if (isOpen(get().summary)) return true;
  set({ required: true });
  return false;
}
