import { failureText } from "../../core/api/failure";
import { SessionExpiredError } from "../../core/api/tokens";
import { apiErrorOf, isUnanswered } from "../../core/api/transport";
import { OFFLINE_SALE_REFUSED } from "./texts";

/**
 * What a failed post of a queued sale means for it:
 * - "unanswered": no answer from the shop, so the sale may or may not be
 *   stored; only a retry under the same key can tell, and it books it once;
 * - "expired": the access token expired; refresh and retry under the same key;
 * - "signedOut": the sign-in itself was refused; the sale waits for a new one;
 * - "refused": the shop answered no, with its message.
 */
export type SaleFailure =
  | { kind: "unanswered" }
  | { kind: "expired" }
  | { kind: "signedOut" }
  | { kind: "refused"; message: string };

// A gateway's own answers: the shop's server behind it did not answer.
const GATEWAY_STATUSES = new Set([502, 503, 504]);

const TOKEN_EXPIRED = "token_expired";

export function classifySaleFailure(failure: unknown): SaleFailure {
  const answered = apiErrorOf(failure);
  if (answered) {
    if (answered instanceof SessionExpiredError) return { kind: "signedOut" };
    if (answered.status === 401 && answered.message === TOKEN_EXPIRED) return { kind: "expired" };
    if (GATEWAY_STATUSES.has(answered.status)) return { kind: "unanswered" };
    return { kind: "refused", message: answered.message };
  }
  // The shop always answers JSON; anything else came from something in between
  // (a proxy's error page, a captive portal) and says nothing about the sale.
  if (failure instanceof SyntaxError) return { kind: "unanswered" };
  if (isUnanswered(failure)) return { kind: "unanswered" };
  return { kind: "refused", message: failureText(failure, OFFLINE_SALE_REFUSED) };
}
