import type { Id } from "../../core/api/encodings";
import { optionalWholeRupiah, wholeRupiah } from "../../core/format/wholeRupiah";
import type { PaymentMethodOption } from "../../core/records/payment";
import { readBoolean, readId, readRecord, readText, type RawRecord } from "../../core/records/read";

// The backend's payment form as the dialog uses it. Amounts become whole rupiah
// here, once, so no field ever turns "150000.5" into 1500005.

/** The sale the dialog was opened for, as listed or shown. */
export interface ListedSale {
  id: Id;
  reference_no: string;
  grand_total: number;
  paid: number;
  balance?: number;
  payment_status: string;
}

export interface FormSale {
  id: Id | null;
  reference_no: string;
  grand_total: number;
  paid: number;
  /** What is still owed: `balance`, else grand total minus paid, else the listed sale's. */
  balance: number;
  suggested_amount?: number;
  total_kurang_bayar?: number;
}

export interface OpenSale {
  sale_id: Id;
  reference_no: string;
  balance: number;
}

export interface BankMutationSettings {
  enabled: boolean;
  banks: string[];
  can_bypass: boolean;
}

export interface PaymentForm {
  sale: FormSale;
  methods: PaymentMethodOption[];
  paymentRef: string;
  totalKurangBayar?: number;
  bankMutation: BankMutationSettings;
  openSales: OpenSale[];
}

/** What a listed sale still owes: `balance`, else grand total minus paid. */
export function listedBalance(sale: ListedSale): number {
  return sale.balance ?? sale.grand_total - sale.paid;
}

function decodeSale(raw: RawRecord, listed: ListedSale): FormSale {
  const grandTotal = optionalWholeRupiah(raw.grand_total);
  const paid = optionalWholeRupiah(raw.paid);
  const balance =
    optionalWholeRupiah(raw.balance) ??
    (grandTotal !== undefined && paid !== undefined ? grandTotal - paid : listedBalance(listed));
  const sale: FormSale = {
    id: readId(raw.id) ?? listed.id,
    reference_no: readText(raw.reference_no) || listed.reference_no,
    grand_total: grandTotal ?? listed.grand_total,
    paid: paid ?? listed.paid,
    balance,
  };
  const suggested = optionalWholeRupiah(raw.suggested_amount);
  const debt = optionalWholeRupiah(raw.total_kurang_bayar);
  if (suggested !== undefined) sale.suggested_amount = suggested;
  if (debt !== undefined) sale.total_kurang_bayar = debt;
  return sale;
}

function decodeMethods(value: unknown): PaymentMethodOption[] {
  const methods: PaymentMethodOption[] = [];
  if (Array.isArray(value)) {
    for (const entry of value) {
      const raw = readRecord(entry);
      const method = readText(raw.value);
      if (method !== "") methods.push({ value: method, label: readText(raw.label) || method });
    }
  }
  return methods.length > 0 ? methods : [{ value: "cash", label: "Cash" }];
}

function decodeOpenSales(value: unknown): OpenSale[] {
  if (!Array.isArray(value)) return [];
  const sales: OpenSale[] = [];
  for (const entry of value) {
    const raw = readRecord(entry);
    const id = readId(raw.id);
    if (id === null) continue;
    sales.push({
      sale_id: id,
      reference_no: readText(raw.reference_no) || `#${id}`,
      balance: Math.max(0, wholeRupiah(raw.balance)),
    });
  }
  return sales;
}

export function decodePaymentForm(answer: unknown, listed: ListedSale): PaymentForm {
  const raw = readRecord(answer);
  const saleRaw = readRecord(raw.sale ?? raw.inv);
  const bank = readRecord(raw.bank_mutation);
  const form: PaymentForm = {
    sale: decodeSale(saleRaw, listed),
    methods: decodeMethods(raw.paid_options),
    paymentRef: readText(raw.payment_ref),
    bankMutation: {
      enabled: readBoolean(bank.enabled),
      banks: Array.isArray(bank.banks) ? bank.banks.map((code) => readText(code)) : [],
      can_bypass: readBoolean(bank.can_bypass),
    },
    openSales: decodeOpenSales(raw.open_sales),
  };
  const debt = optionalWholeRupiah(raw.total_kurang_bayar);
  if (debt !== undefined) form.totalKurangBayar = debt;
  return form;
}

/** The amount the dialog opens with: the suggestion, else the balance, never below 0. */
export function initialAmount(form: PaymentForm): number {
  return Math.max(0, form.sale.suggested_amount ?? form.sale.balance);
}

/** The customer's whole debt for the summary. */
export function customerDebt(form: PaymentForm): number {
  return form.totalKurangBayar ?? form.sale.total_kurang_bayar ?? form.sale.balance;
}
