import { filePart, type PaymentAttachment } from "./attachments";
import { invoke } from "../bridge";
import { callApi } from "./callApi";
import { fieldMap, formEncode, withQuery, type Fields, type Id } from "./encodings";
import { asRecord, isRecord, listOrEmpty, type Answer } from "./envelope";
import { KEY_PREFIX, makeIdempotencyKey } from "./idempotency";
import { submitMultipart } from "./multipart";
import { formRequest } from "./requests";
import { isDesktopHost } from "./sendRequest";
import type { Session } from "./session";
import {
  INVOICE_LINK_UNAVAILABLE,
  PAYMENT_PROOF_URL_INVALID,
  SALE_DETAIL_UNAVAILABLE,
  SALE_PRINT_DATA_UNAVAILABLE,
} from "./texts";
import { getAccessToken } from "./tokens";
import { answerText } from "./failure";

export const SALES_PAGE_SIZE = 25;

export interface SalesFilter {
  page?: number;
  pageSize?: number;
  warehouseId?: Id | null;
  search?: string;
  /** YYYY-MM-DD */
  startDate?: string;
  endDate?: string;
  /** "all" sends nothing. */
  paymentStatus?: string;
  saleStatus?: string;
}

function given(value: unknown): boolean {
  return value !== undefined && value !== null && value !== "";
}

export function salesQuery(filter: SalesFilter = {}): string {
  const page = filter.page ?? 1;
  const pageSize = filter.pageSize ?? SALES_PAGE_SIZE;
  const fields: Fields = [
    ["draw", "1"],
    ["start", (page - 1) * pageSize],
    ["length", pageSize],
    ["order[0][column]", "1"],
    ["order[0][dir]", "desc"],
    ["lite", "1"],
    ["include_payment_methods", "1"],
  ];
  if (given(filter.warehouseId)) fields.push(["warehouse_id", filter.warehouseId]);
  const search = filter.search?.trim() ?? "";
  if (search !== "") fields.push(["search[value]", search], ["search", search]);
  if (given(filter.startDate)) {
    fields.push(["start_date", filter.startDate], ["date_start", filter.startDate]);
  }
  if (given(filter.endDate))
    fields.push(["end_date", filter.endDate], ["date_end", filter.endDate]);
  if (given(filter.paymentStatus) && filter.paymentStatus !== "all") {
    fields.push(["payment_status", filter.paymentStatus]);
  }
  if (given(filter.saleStatus) && filter.saleStatus !== "all") {
    fields.push(["sale_status", filter.saleStatus]);
  }
  return formEncode(fields);
}

/** One page of sales: `data` when it is a list, else the answer when it is one, else empty. */
export async function listSales(session: Session, filter: SalesFilter = {}): Promise<Answer[]> {
  const answer = await callApi(session, withQuery("/go-api/sales", salesQuery(filter)));
  if (isRecord(answer) && Array.isArray(answer.data)) return answer.data as Answer[];
  return listOrEmpty<Answer>(answer);
}

async function saleData(session: Session, path: string, fallback: string): Promise<Answer> {
  const answer = asRecord(await callApi(session, path));
  if (answer.success !== true || !isRecord(answer.data)) {
    throw new Error(answerText(answer) ?? fallback);
  }
  return answer.data;
}

/** `inv`, `rows`, `payments`, `created_by`, `updated_by`. */
export function getSaleDetail(session: Session, id: Id): Promise<Answer> {
  return saleData(session, `/go-api/sales/${id}/detail`, SALE_DETAIL_UNAVAILABLE);
}

/** `inv`, `rows`, `biller`, `customer`, `payments`, `points`. */
export function getSalePrintData(session: Session, id: Id): Promise<Answer> {
  return saleData(session, `/go-api/sales/${id}/print-data`, SALE_PRINT_DATA_UNAVAILABLE);
}

/** `invoice_url`, `reference_no`. */
export function getSaleInvoiceUrl(session: Session, id: Id): Promise<Answer> {
  return saleData(session, `/go-api/sales/${id}/invoice-url`, INVOICE_LINK_UNAVAILABLE);
}

/** The answer's `data`, or the answer itself when it has none. */
export async function getSalePaymentForm(session: Session, id: Id): Promise<Answer> {
  const answer = asRecord(await callApi(session, `/go-api/sales/${id}/payment-form`));
  return isRecord(answer.data) ? answer.data : answer;
}

export interface PaymentAllocation {
  sale_id: Id;
  amount: number;
}

export interface SalePaymentSubmission {
  saleId: Id;
  amount: number;
  paidBy: string;
  reference?: string;
  note?: string;
  bankMutationToken?: string;
  /** True when the cashier skipped the mutation check. */
  bankMutationBypass?: boolean;
  bankMutationBypassReason?: string;
  /** More than one entry distributes the payment over several sales. */
  allocations?: PaymentAllocation[];
  attachment?: PaymentAttachment;
  /** The caller's kept key, so a retry of the same payment is stored once; else a new one. */
  idempotencyKey?: string;
}

export function salePaymentFields(payment: SalePaymentSubmission): Fields {
  const allocations = payment.allocations ?? [];
  const distributed = allocations.length > 1;
  return [
    ["sale_id", payment.saleId],
    ["amount-paid", payment.amount],
    ["paid_by", payment.paidBy],
    ["reference_no", payment.reference],
    ["note", payment.note],
    ["bank_mutation_token", payment.bankMutationToken],
    ["bank_mutation_bypass", payment.bankMutationBypass ? "1" : "0"],
    ["bank_mutation_bypass_reason", payment.bankMutationBypassReason],
    [
      "allocations",
      distributed
        ? JSON.stringify(allocations.map(({ sale_id, amount }) => ({ sale_id, amount })))
        : "",
    ],
  ];
}

/**
 * Records a later payment. With a proof in host mode it is a multipart upload
 * (failures are ApiErrors); otherwise a form without the proof. Returns the
 * answer: anything but `success` = true is a refusal.
 */
export async function addSalePayment(
  session: Session,
  payment: SalePaymentSubmission,
): Promise<Answer> {
  const key = payment.idempotencyKey || makeIdempotencyKey(KEY_PREFIX.salePayment);
  const distributed = (payment.allocations ?? []).length > 1;
  const path = `/go-api/sales/${payment.saleId}/payments${distributed ? "/distribute" : ""}`;
  const fields = salePaymentFields(payment);
  if (payment.attachment && isDesktopHost()) {
    const files = [filePart("userfile", payment.attachment)];
    return asRecord(await submitMultipart(session, path, fieldMap(fields), files, key));
  }
  return asRecord(await callApi(session, path, formRequest("POST", fields, key)));
}

/**
 * Is `url` under this shop's attachment path? Scheme and host compare without
 * regard to case (as URLs do); the path compares exactly.
 */
export function isShopAttachmentUrl(host: string, url: string): boolean {
  let shop: URL;
  let proof: URL;
  try {
    shop = new URL(host);
    proof = new URL(url);
  } catch {
    return false;
  }
  if (proof.protocol !== "https:" || proof.protocol !== shop.protocol) return false;
  if (proof.host !== shop.host) return false;
  // The parsed path has its dot segments resolved, so "../" cannot climb out.
  return proof.pathname.startsWith(
    `${shop.pathname.replace(/\/+$/, "")}/go-api/payment-attachments/`,
  );
}

/**
 * A payment proof as a data URL, fetched by the host with the access token.
 * Only addresses under this backend's attachment path get the token.
 */
export async function getPaymentAttachmentImage(session: Session, url: string): Promise<string> {
  if (!isShopAttachmentUrl(session.host, url)) throw new Error(PAYMENT_PROOF_URL_INVALID);
  const token = await getAccessToken(session);
  return invoke<string>("fetch_protected_image", { url, token });
}
