import { create } from "zustand";
import {
  createExpense,
  getExpenseFormData,
  listExpenses,
  type ExpenseEntry,
  type ExpenseFilter,
  type Session,
} from "../../core/api";
import { refusedWhenFalseOrError } from "../../core/api/envelope";
import { KEY_PREFIX } from "../../core/api/idempotency";
import { latestWins } from "../../core/async/latestWins";
import { localDateString } from "../../core/format/dateTime";
import { decodeExpenseRows, type ExpenseRow } from "../../core/records/expense";
import { closePanel, openPanel } from "../../core/frame/windowChrome";
import { showToast, useChromeStore } from "../../core/state/chrome";
import { useConfigStore } from "../../core/state/config";
import { currentSession, stillCurrent } from "../../core/state/currentSession";
import { KeptKey } from "../../core/api/keptKey";
import { requireOpenRegister } from "../registerState";
import {
  expenseChoices,
  expenseEntry,
  startForm,
  type ExpenseChoices,
  type ExpenseForm,
} from "./expenseModel";
import * as T from "./texts";
import { offlineRefusal } from "../../core/status/offline";
import { failureText, refusal } from "../../core/api/failure";

export interface ExpenseFilterState {
  search: string;
  startDate: string;
  endDate: string;
}

interface ExpenseState {
  formOpen: boolean;
  saving: boolean;
  form: ExpenseForm;
  choices: ExpenseChoices;
  rows: ExpenseRow[];
  totalAmount: number;
  loading: boolean;
  filter: ExpenseFilterState;
}

const emptyForm: ExpenseForm = {
  reference: "",
  date: "",
  categoryId: "",
  warehouseId: "",
  amount: "",
  paidBy: "CASH",
  note: "",
};

const startFilter = (): ExpenseFilterState => ({
  search: "",
  startDate: localDateString(-30),
  endDate: localDateString(),
});

export const useExpenses = create<ExpenseState>()(() => ({
  formOpen: false,
  saving: false,
  form: emptyForm,
  choices: { categories: [], warehouses: [], employees: [] },
  rows: [],
  totalAmount: 0,
  loading: false,
  filter: startFilter(),
}));

export const expenseDeps = {
  getExpenseFormData: (session: Session) => getExpenseFormData(session),
  createExpense: (session: Session, entry: ExpenseEntry, key: string) =>
    createExpense(session, entry, key),
  listExpenses: (session: Session, filter: ExpenseFilter) => listExpenses(session, filter),
  openPanel: () => openPanel("expenses"),
};

/** Kept while the form is unchanged: a retry after a lost answer books once. */
export const expenseKey = new KeptKey(KEY_PREFIX.expense, { session: "keepOnReauth" });

const list = latestWins();

const set = (partial: Partial<ExpenseState>) => useExpenses.setState(partial);
const get = () => useExpenses.getState();

export function resetExpenses(): void {
  list.cancel();
  set({ formOpen: false, saving: false, rows: [], totalAmount: 0, loading: false });
}

export async function openExpenseForm(): Promise<void> {
  if (get().formOpen) return;
  if (!requireOpenRegister()) {
    showToast(T.NEEDS_REGISTER);
    return;
  }
  const session = currentSession();
  if (!session) return;
  try {
    const data = await expenseDeps.getExpenseFormData(session);
    if (!stillCurrent(session) || get().formOpen) return;
    const { config, warehouseId, paymentMethods } = useConfigStore.getState();
    const choices = expenseChoices(data, config?.warehouses);
    set({
      choices,
      form: startForm(data, choices, warehouseId, paymentMethods),
      formOpen: true,
    });
  } catch (failure) {
    showToast(failureText(failure, T.FORM_LOAD_FAILED, { hostText: false }));
  }
}

export function closeExpenseForm(): void {
  if (get().saving) return;
  set({ formOpen: false });
}

export function setExpenseField(field: keyof ExpenseForm, value: string): void {
  const form = { ...get().form, [field]: value };
  // A wage's note is an employee, any other a free text: neither carries over.
  if (field === "categoryId" && value !== get().form.categoryId) form.note = "";
  if (field === "amount") form.amount = value.replace(/\D/g, "");
  set({ form });
}

export async function saveExpense(): Promise<void> {
  const session = currentSession();
  if (get().saving || !get().formOpen || !session) return;
  const entry = expenseEntry(get().form);
  if (!entry) {
    showToast(T.REQUIRED);
    return;
  }
  const offline = offlineRefusal();
  if (offline) {
    showToast(offline);
    return;
  }
  set({ saving: true });
  try {
    const answer = await expenseDeps.createExpense(session, entry, expenseKey.keyFor(entry));
    const refused = refusal(answer, T.SAVE_FAILED, refusedWhenFalseOrError);
    if (refused) throw refused;
    expenseKey.drop();
    set({ formOpen: false });
    showToast(T.SAVED);
    if (useChromeStore.getState().panel === "expenses") void loadExpenses();
  } catch (failure) {
    showToast(failureText(failure, T.SAVE_FAILED, { hostText: false }));
  } finally {
    set({ saving: false });
  }
}

export function setFilter(field: keyof ExpenseFilterState, value: string): void {
  set({ filter: { ...get().filter, [field]: value } });
}

export async function loadExpenses(): Promise<void> {
  const session = currentSession();
  if (!session) return;
  const ticket = list.next();
  const { search, startDate, endDate } = get().filter;
  const warehouseId = useConfigStore.getState().warehouseId;
  set({ loading: true });
  try {
    const answer = await expenseDeps.listExpenses(session, {
      limit: 100,
      offset: 0,
      warehouseId: warehouseId || undefined,
      search,
      startDate,
      endDate,
    });
    if (!ticket.isCurrent()) return;
    set({ rows: decodeExpenseRows(answer.items), totalAmount: answer.totalAmount });
  } catch (failure) {
    if (ticket.isCurrent()) showToast(failureText(failure, T.LIST_FAILED, { hostText: false }));
  } finally {
    if (ticket.isCurrent()) set({ loading: false });
  }
}

export async function toggleExpensesPanel(): Promise<void> {
  if (useChromeStore.getState().panel === "expenses") {
    closePanel();
    return;
  }
  try {
    await expenseDeps.openPanel();
  } catch (failure) {
    showToast(
      failureText(failure, T.WINDOW_FAILED_PREFIX, {
        prefix: T.WINDOW_FAILED_PREFIX,
      }),
    );
    return;
  }
  if (useChromeStore.getState().panel === "expenses") await loadExpenses();
}
