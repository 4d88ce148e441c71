import { callApi } from "./callApi";
import { isGiven, type Fields, type Id } from "./encodings";
import { asRecord, type Answer } from "./envelope";
import { formRequest, jsonRequest } from "./requests";
import type { Session } from "./session";

// Bank-transfer checks against the shop's mutation records. They reserve or
// release a mutation and carry no idempotency key.

export interface BankMutationCheck {
  bank: string;
  amount: number | string;
  senderName: string;
  /** YYYY-MM-DD */
  date: string;
}

function checkFields(check: BankMutationCheck): Fields {
  return [
    ["bank", check.bank],
    ["amount", check.amount],
    ["sender_name", check.senderName],
    ["date", check.date],
  ];
}

/** Returns the answer (`verification_token`, `message`). */
export async function verifyPosBankMutation(
  session: Session,
  check: BankMutationCheck,
): Promise<Answer> {
  const options = formRequest("POST", checkFields(check));
  return asRecord(await callApi(session, "/go-api/pos/bank-mutation/verify", options));
}

/** Returns the answer (`verification_token`, `message`). */
export async function verifySaleBankMutation(
  session: Session,
  saleId: Id,
  check: BankMutationCheck,
): Promise<Answer> {
  const options = formRequest("POST", checkFields(check));
  return asRecord(await callApi(session, `/go-api/sales/${saleId}/bank-mutation/verify`, options));
}

/** Gives a reserved mutation back; nothing is sent without both a sale and a token. */
export async function releaseBankMutation(
  session: Session,
  saleId: Id | null | undefined,
  verificationToken: string | null | undefined,
): Promise<void> {
  if (!isGiven(saleId) || !isGiven(verificationToken)) return;
  await callApi(
    session,
    `/go-api/sales/${saleId}/bank-mutation/release`,
    jsonRequest("POST", { verification_token: verificationToken }),
  );
}
