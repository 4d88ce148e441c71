import { callApi } from "./callApi";
import type { FieldValue } from "./encodings";
import { asRecord, listOrEmpty, type Answer } from "./envelope";
import { KEY_PREFIX, makeIdempotencyKey } from "./idempotency";
import { formRequest, liveRead } from "./requests";
import type { Session } from "./session";

// The cashier's register shift. Every read is live: register figures change
// with each sale and must never come from a cache.

async function liveAnswer(session: Session, path: string, query: Array<[string, FieldValue]> = []) {
  const [url, options] = liveRead(path, query);
  return asRecord(await callApi(session, url, options));
}

/** The summary answer itself (`has_open_register`, `opening_cash`, `cash_calc`, …). */
export function getRegisterSummary(session: Session): Promise<Answer> {
  return liveAnswer(session, "/go-api/pos/register-summary");
}

export async function getRegisterPaymentMethods(session: Session): Promise<Answer[]> {
  return listOrEmpty<Answer>(
    (await liveAnswer(session, "/go-api/pos/register-payment-methods")).rows,
  );
}

export async function getRegisterCashHistory(session: Session): Promise<Answer[]> {
  return listOrEmpty<Answer>((await liveAnswer(session, "/go-api/pos/register-cash-history")).rows);
}

export async function getRegisterTransactions(session: Session): Promise<Answer[]> {
  return listOrEmpty<Answer>((await liveAnswer(session, "/go-api/pos/register-transactions")).rows);
}

export async function getRegisterPaymentHistory(
  session: Session,
  methodCode: string,
): Promise<Answer[]> {
  const answer = await liveAnswer(session, "/go-api/pos/register-payment-history", [
    ["method", methodCode],
  ]);
  return listOrEmpty<Answer>(answer.rows);
}

async function registerWrite(
  session: Session,
  path: string,
  prefix: string,
  fields: Array<[string, FieldValue]>,
  key?: string,
): Promise<Answer> {
  const options = formRequest("POST", fields, key || makeIdempotencyKey(prefix));
  return asRecord(await callApi(session, path, options));
}

/** Returns the answer; `success` = false is a refusal. */
export function openRegister(
  session: Session,
  amount: number,
  note?: string,
  key?: string,
): Promise<Answer> {
  return registerWrite(
    session,
    "/go-api/pos/register/open",
    KEY_PREFIX.registerOpen,
    [
      ["cash_in_hand", amount],
      ["opening_cash", amount],
      ["note", note],
    ],
    key,
  );
}

/** Returns the answer; `success` = false is a refusal. */
export function addRegisterCash(
  session: Session,
  amount: number,
  note?: string,
  key?: string,
): Promise<Answer> {
  return registerWrite(
    session,
    "/go-api/pos/register/add-cash",
    KEY_PREFIX.registerAddCash,
    [
      ["amount", amount],
      ["note", note],
    ],
    key,
  );
}

export interface RegisterClosing {
  cash: number;
  transfer: number;
  card: number;
  note?: string;
  userId?: string | number | null;
}

/** Returns the answer; `success` = false is a refusal. */
export function closeRegister(
  session: Session,
  closing: RegisterClosing,
  key?: string,
): Promise<Answer> {
  return registerWrite(
    session,
    "/go-api/pos/register/close",
    KEY_PREFIX.registerClose,
    [
      ["total_cash", closing.cash],
      ["total_cash_submitted", closing.cash],
      ["total_cheques", closing.transfer],
      ["total_cheques_submitted", closing.transfer],
      ["total_cc_slips", closing.card],
      ["total_cc_slips_submitted", closing.card],
      ["note", closing.note],
      ["transfer_opened_bills", "no"],
      ["user_id", closing.userId],
    ],
    key,
  );
}
