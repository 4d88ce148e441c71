import { callApi } from "./callApi";
import { fieldText } from "./encodings";
import { asRecord, isRecord, listOrEmpty, type Answer } from "./envelope";
import { liveRead } from "./requests";
import type { Session } from "./session";
import { POS_CONFIG_UNAVAILABLE } from "./texts";
import { answerText } from "./failure";

/** The shop's POS configuration; the members the client reads, loosely typed. */
export interface PosConfig {
  user?: Answer;
  warehouses?: Answer[];
  billers?: Answer[];
  default_warehouse?: unknown;
  default_biller?: unknown;
  default_biller_id?: unknown;
  biller_id?: unknown;
  default_customer?: Answer;
  settings?: Answer;
  bank_mutation?: { enabled?: boolean; banks?: unknown[]; can_bypass?: boolean };
  [member: string]: unknown;
}

export interface PaymentMethodOption {
  value: string;
  label: string;
}

export async function getPosConfig(session: Session): Promise<PosConfig> {
  const answer = asRecord(await callApi(session, "/go-api/pos/config"));
  if (answer.success !== true || !isRecord(answer.data)) {
    throw new Error(answerText({ message: answer.message }) ?? POS_CONFIG_UNAVAILABLE);
  }
  return answer.data as PosConfig;
}

/** Anything but a successful list of rows is an empty list. */
export async function getPaymentMethods(session: Session): Promise<PaymentMethodOption[]> {
  const answer = asRecord(await callApi(session, "/go-api/payment-methods"));
  if (answer.success !== true) return [];
  return listOrEmpty(asRecord(answer.data).rows).map((row) => {
    const record = asRecord(row);
    return { value: fieldText(record.code), label: fieldText(record.name) };
  });
}

/** True only for `status` = "success"; a failed call is the caller's "offline". */
export async function checkHealth(session: Session): Promise<boolean> {
  const [path, options] = liveRead("/go-api/health");
  return asRecord(await callApi(session, path, options)).status === "success";
}
