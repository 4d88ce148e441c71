import { callApi } from "./callApi";
import { formEncode, percentEncode, withQuery, type FieldValue, type Id } from "./encodings";
import { asRecord, isRecord, listOrEmpty, type Answer } from "./envelope";
import { KEY_PREFIX, makeIdempotencyKey } from "./idempotency";
import { formRequest } from "./requests";
import type { Session } from "./session";
import { CUSTOMER_PHONE_UPDATE_FAILED, PHONE_ALREADY_USED } from "./texts";
import { answerText } from "./failure";

/** A customer as the backend lists it (`id`, `company`, `name`, `text`, `address`, `phone`, `payment_term`). */
export type CustomerRow = Answer;

export async function searchCustomers(session: Session, term: string): Promise<CustomerRow[]> {
  const query = percentEncode([
    ["term", term],
    ["limit", 7],
  ]);
  return listOrEmpty<CustomerRow>(
    await callApi(session, withQuery("/go-api/pos/customers", query)),
  );
}

/** The form's `data`, an empty record when absent. */
export async function getCustomerFormConfig(session: Session): Promise<Answer> {
  return asRecord(asRecord(await callApi(session, "/go-api/customers/form-config")).data);
}

/**
 * Posts every member of `record` in its order, as text. Returns the answer; a
 * missing `success` is a refusal (see `refusedUnlessTrue`).
 */
export async function createCustomer(
  session: Session,
  record: Record<string, FieldValue>,
  // A retry of the same unchanged form passes the key of its first attempt.
  key: string = makeIdempotencyKey(KEY_PREFIX.customer),
): Promise<Answer> {
  const options = formRequest("POST", Object.entries(record), key);
  return asRecord(await callApi(session, "/go-api/customers", options));
}

/** The new customer from a `createCustomer` answer: `data`, with the top-level `id` when it lacks one. */
export function createdCustomerOf(answer: unknown): Answer {
  const record = asRecord(answer);
  const data = isRecord(record.data) ? { ...record.data } : {};
  if (data.id === undefined || data.id === null || data.id === "") data.id = record.id;
  return data;
}

function digitCount(phone: string): number {
  return phone.replace(/\D/g, "").length;
}

/** Resolves when the number may be used; a phone of 6 digits or fewer is not checked at all. */
export async function checkCustomerPhone(
  session: Session,
  customerId: Id | null | undefined,
  phone: string,
): Promise<void> {
  if (digitCount(phone) <= 6) return;
  const query = formEncode([
    ["customer_id", customerId],
    ["phone", phone],
    ["fresh", Date.now()],
  ]);
  const answer = asRecord(
    await callApi(session, withQuery("/go-api/customers/check-phone", query)),
  );
  if (answer.success !== true || answer.available !== true) {
    throw new Error(answerText(answer) ?? PHONE_ALREADY_USED);
  }
}

export async function updateCustomerPhone(
  session: Session,
  customerId: Id,
  phone: string,
  key: string = makeIdempotencyKey(KEY_PREFIX.customerPhone, customerId),
): Promise<Answer> {
  await checkCustomerPhone(session, customerId, phone);
  const options = formRequest(
    "PATCH",
    [
      ["phone", phone],
      ["validate_phone_unique", "1"],
    ],
    key,
  );
  const answer = asRecord(await callApi(session, `/go-api/customers/${customerId}`, options));
  if (answer.success === false) {
    throw new Error(answerText(answer) ?? CUSTOMER_PHONE_UPDATE_FAILED);
  }
  return answer;
}
