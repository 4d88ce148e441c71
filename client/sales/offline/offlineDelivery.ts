import { create } from "zustand";
import { refreshAccessToken, type Session } from "../../core/api";
import { showToast, useChromeStore } from "../../core/state/chrome";
import { useConfigStore } from "../../core/state/config";
import { currentSession, stillCurrent } from "../../core/state/currentSession";
import { useSessionStore } from "../../core/state/session";
import { offlineCashier, useOfflineStore } from "../../core/status/offline";
import { deliveryRunner, retryDelay, salePoster, type DeliveryDeps } from "./delivery";
import { SaleQueue, type QueuedSale } from "./saleQueue";
import { offlineSalesRefused } from "./texts";

/** The signed-in cashier's sales of this shop not yet stored, for "Antrian Offline". */
export const useOfflineQueueList = create<{ sales: QueuedSale[] }>()(() => ({ sales: [] }));

export const offlineDeliveryDeps = {
  queue: new SaleQueue(),
  post: (session: Session): DeliveryDeps["post"] => salePoster(session),
  refresh: (session: Session): Promise<unknown> => refreshAccessToken(session),
  wait: (attempt: number): Promise<void> =>
    new Promise((resolve) => setTimeout(resolve, retryDelay(attempt))),
};

/** Whose sales the screen shows and delivers: a session and its configured user. */
function owner(): { session: Session; cashier: string } | null {
  const session = currentSession();
  if (!session || useConfigStore.getState().config === null) return null;
  return { session, cashier: offlineCashier() };
}

let recountRound = 0;

/** Reads the cashier's queue again: the pill's counts and the panel's list. */
export async function recountOfflineQueue(): Promise<void> {
  const mine = ++recountRound;
  const who = owner();
  if (!who) {
    useOfflineQueueList.setState({ sales: [] });
    useOfflineStore.getState().setCounts(0, 0);
    return;
  }
  const all = await offlineDeliveryDeps.queue.unsent(who.session.host).catch(() => null);
  // A later recount (or another cashier) owns the counts now.
  if (!all || mine !== recountRound) return;
  const sales = all.filter((sale) => sale.cashier === who.cashier);
  const failed = sales.filter((sale) => sale.state === "refused").length;
  useOfflineQueueList.setState({ sales });
  useOfflineStore.getState().setCounts(sales.length - failed, failed);
}

function canDeliver(session: Session): boolean {
  return (
    stillCurrent(session) &&
    !useSessionStore.getState().expired &&
    useChromeStore.getState().status === "online"
  );
}

// Once per process, before any campaign claims a sale.
let recovery: Promise<unknown> | null = null;

/** Tests only: a new process, whose first start recovers sales left sending. */
export function resetOfflineDeliveryForTests(): void {
  recovery = null;
  recountRound = 0;
  useOfflineQueueList.setState({ sales: [] });
}

let kick: () => void = () => {};

/** "Kirim ulang": a refused sale goes back in line, and delivery starts when it can. */
export async function resendOfflineSale(id: number): Promise<void> {
  await offlineDeliveryDeps.queue.resend(id);
  await recountOfflineQueue();
  kick();
}

/**
 * Delivers the cashier's queued sales whenever the shop's server answers: at
 * start, on coming back online, on a new session and after a sale is queued.
 * One campaign at a time; the counts follow every step. Returns a stop function.
 */
export function startOfflineDelivery(): () => void {
  let stopped = false;
  let running = false;
  let again = false;

  const run = deliveryRunner(() => {
    const who = owner() as { session: Session; cashier: string };
    const { queue } = offlineDeliveryDeps;
    return {
      queue: queue.forCashier(who.session.host, who.cashier),
      post: offlineDeliveryDeps.post(who.session),
      refresh: () => offlineDeliveryDeps.refresh(who.session),
      wait: offlineDeliveryDeps.wait,
      canContinue: () => !stopped && canDeliver(who.session),
      onWaiting: () => void recountOfflineQueue(),
    };
  });

  function deliverWhenOnline(): void {
    const who = owner();
    if (stopped || !who || !canDeliver(who.session)) return;
    if (useOfflineStore.getState().waiting === 0) return;
    // Asked while a campaign runs: one more pass after it, for what it may have missed.
    if (running) {
      again = true;
      return;
    }
    running = true;
    again = false;
    void run()
      .catch(() => null)
      .then(async (outcome) => {
        running = false;
        // A refused sale is kept, not dropped: the cashier is told where to find it.
        if (outcome && outcome.refused > 0 && !stopped) {
          showToast(offlineSalesRefused(outcome.refused));
        }
        await recountOfflineQueue();
        if (again) deliverWhenOnline();
      });
  }

  async function begin(): Promise<void> {
    // A sale the app was killed while sending goes back in line, same key.
    recovery ??= offlineDeliveryDeps.queue.recoverInterrupted().catch(() => 0);
    await recovery;
    await recountOfflineQueue();
    deliverWhenOnline();
  }

  kick = deliverWhenOnline;
  const stops = [
    useChromeStore.subscribe((state, previous) => {
      if (state.status === "online" && previous.status !== "online") deliverWhenOnline();
    }),
    // A new session or its configuration: another cashier's queue, perhaps.
    useSessionStore.subscribe((state, previous) => {
      if (state.change !== previous.change || state.expired !== previous.expired) void begin();
    }),
    useConfigStore.subscribe((state, previous) => {
      if (state.config !== previous.config || state.userKey !== previous.userKey) void begin();
    }),
    // A sale was just queued.
    useOfflineStore.subscribe((state, previous) => {
      if (state.waiting > previous.waiting) deliverWhenOnline();
    }),
  ];
  void begin();
  return () => {
    stopped = true;
    if (kick === deliverWhenOnline) kick = () => {};
    for (const stop of stops) stop();
  };
}
