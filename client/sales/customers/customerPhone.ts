import { checkCustomerPhone, updateCustomerPhone } from "../../core/api/customers";
import type { Session } from "../../core/api";
import type { Answer } from "../../core/api/envelope";
import { KEY_PREFIX } from "../../core/api/idempotency";
import { KeptKey } from "../../core/api/keptKey";
import type { Id } from "../../core/records/read";

// For the payment form: check a number, and keep a customer's number up to date.

export { checkCustomerPhone };

export interface PhoneUpdateDeps {
  updateCustomerPhone(session: Session, id: Id, phone: string, key: string): Promise<Answer>;
}

const keys = new Map<string, KeptKey>();

function keyOf(customerId: Id) {
  const id = String(customerId);
  let key = keys.get(id);
  if (!key) {
    // Names its customer, so no session change makes it wrong.
    key = new KeptKey(KEY_PREFIX.customerPhone, {
      session: "keepAcrossSessions",
      parts: [customerId],
    });
    keys.set(id, key);
  }
  return key;
}

/** Updates the number; a retry of the same number for the same customer reuses its key. */
export async function updateCustomerNumber(
  session: Session,
  customerId: Id,
  phone: string,
  deps: PhoneUpdateDeps = { updateCustomerPhone },
): Promise<Answer> {
  const key = keyOf(customerId);
  const answer = await deps.updateCustomerPhone(session, customerId, phone, key.keyFor(phone));
  key.drop();
  return answer;
}
