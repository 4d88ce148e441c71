import { refusalText } from "../../core/api/failure";
import { postSaleForm, type Fields, type Session } from "../../core/api";
import { readRecord, readText } from "../../core/records/read";
import { classifySaleFailure } from "./saleFailure";
import type { QueuedSale } from "./saleQueue";
import { OFFLINE_SALE_REFUSED } from "./texts";

/** The queue as one campaign sees it: one shop, one cashier. */
export interface DeliveryQueue {
  claimNext(): Promise<QueuedSale | null>;
  markStored(id: number, reference: string): Promise<boolean>;
  markRefused(id: number, message: string): Promise<boolean>;
  release(id: number): Promise<boolean>;
  waitingCount(): Promise<number>;
}

export interface DeliveryDeps {
  queue: DeliveryQueue;
  /** Posts one sale form under its key; the backend's answer. */
  post(form: Fields, key: string): Promise<unknown>;
  /** A new access token after "token_expired". */
  refresh(): Promise<unknown>;
  /** Waits before retry number `attempt` (1, 2, …) of the same sale. */
  wait(attempt: number): Promise<void>;
  /** False once the campaign must stop (offline again, signed out, screen gone). */
  canContinue?(): boolean;
  /** The number of sales still waiting, after every change. */
  onWaiting?(waiting: number): void;
}

export type DeliveryEnd = "done" | "stopped" | "signedOut";

export interface DeliveryOutcome {
  end: DeliveryEnd;
  stored: number;
  refused: number;
}

type SaleEnd = "stored" | "refused" | "stopped" | "signedOut";

const MAX_DELAY_MS = 30_000;

/** Backoff between retries of one sale: 1 s, 2 s, 4 s … at most 30 s. */
export function retryDelay(attempt: number): number {
  return Math.min(MAX_DELAY_MS, 1000 * 2 ** Math.max(0, attempt - 1));
}

/** The real post: the normal sale path of this session. */
export function salePoster(session: Session): DeliveryDeps["post"] {
  return (form, key) => postSaleForm(session, form, key);
}

async function deliverSale(sale: QueuedSale, deps: DeliveryDeps): Promise<SaleEnd> {
  const canContinue = deps.canContinue ?? (() => true);
  let attempt = 0;
  let expiries = 0;
  const retryLater = async (): Promise<boolean> => {
    attempt += 1;
    await deps.wait(attempt);
    return canContinue();
  };
  for (;;) {
    let answer: unknown;
    try {
      answer = await deps.post(sale.form, sale.key);
    } catch (failure) {
      const verdict = classifySaleFailure(failure);
      if (verdict.kind === "refused") {
        await deps.queue.markRefused(sale.id, verdict.message);
        return "refused";
      }
      if (verdict.kind === "signedOut") return "signedOut";
      if (verdict.kind === "expired") {
        // A token that expires again at once must not spin without a pause.
        expiries += 1;
        if (expiries > 1 && !(await retryLater())) return "stopped";
        try {
          await deps.refresh();
        } catch (refreshFailure) {
          if (classifySaleFailure(refreshFailure).kind === "signedOut") return "signedOut";
          // A refresh without an answer: the same wait as any lost answer.
          if (!(await retryLater())) return "stopped";
        }
        continue;
      }
      if (!(await retryLater())) return "stopped";
      continue;
    }
    const record = readRecord(answer);
    if (record.success === true) {
      await deps.queue.markStored(sale.id, readText(record.reference_no));
      return "stored";
    }
    await deps.queue.markRefused(sale.id, refusalText(answer, OFFLINE_SALE_REFUSED, true));
    return "refused";
  }
}

/**
 * Posts the queued sales in order, one at a time, each under its own kept key,
 * until none waits or the campaign must stop. A sale never leaves the queue
 * without the shop's answer: a stopped one goes back in line.
 */
export async function deliverQueue(deps: DeliveryDeps): Promise<DeliveryOutcome> {
  const canContinue = deps.canContinue ?? (() => true);
  const outcome: DeliveryOutcome = { end: "done", stored: 0, refused: 0 };
  const report = async () => deps.onWaiting?.(await deps.queue.waitingCount());
  await report();
  for (;;) {
    if (!canContinue()) return { ...outcome, end: "stopped" };
    const sale = await deps.queue.claimNext();
    if (!sale) return outcome;
    const end = await deliverSale(sale, deps);
    if (end === "stopped" || end === "signedOut") {
      await deps.queue.release(sale.id);
      await report();
      return { ...outcome, end };
    }
    outcome[end] += 1;
    await report();
  }
}

/** One campaign at a time: a start while one runs joins it. */
export function deliveryRunner(deps: () => DeliveryDeps): () => Promise<DeliveryOutcome> {
  let running: Promise<DeliveryOutcome> | null = null;
  return () => {
    running ??= deliverQueue(deps()).finally(() => {
      running = null;
    });
    return running;
  };
}
