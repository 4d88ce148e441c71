import { getPaymentMethods, getPosConfig, type Session } from "../api";
import { settleBiller, settleWarehouse, defaultCustomerOf, userKeyOf } from "../config/settle";
import { useConfigStore } from "../state/config";
import { showToast } from "../state/chrome";
import { useSessionStore } from "../state/session";
import { useWorkStore } from "../state/work";
import { loadPreferences, savePreferences } from "../store/localStore";
import { CONFIG_LOAD_FAILED } from "../texts";
import { failureText } from "../api/failure";
import { isUnanswered } from "../api/transport";
import { useOfflineStore } from "../status/offline";
import { recallForStart, rememberForStart } from "../store/startCache";
import type { PaymentMethodOption, PosConfig } from "../api";

export const configLoadDeps = {
  getPosConfig,
  getPaymentMethods,
  loadPreferences,
  savePreferences,
  rememberForStart,
  recallForStart,
};

/** The configuration and payment methods of this sign-in's last good load, or null. */
async function cachedConfiguration(
  session: Session,
  deps: typeof configLoadDeps,
): Promise<{ config: PosConfig; methods: PaymentMethodOption[] } | null> {
  const config = await deps.recallForStart(session, "config");
  if (!config || typeof config !== "object" || Array.isArray(config)) return null;
  const methods = await deps.recallForStart(session, "payment-methods");
  return {
    config: config as PosConfig,
    methods: Array.isArray(methods) ? (methods as PaymentMethodOption[]) : [],
  };
}

/** Loads the shop's configuration for the session change `change`; a newer change stops it. */
export async function loadConfiguration(
  session: Session,
  change: number,
  reauthentication: boolean,
  deps = configLoadDeps,
): Promise<void> {
  const current = () => useSessionStore.getState().change === change;
  const config = useConfigStore;
  config.setState({ config: null, warehouseId: "", billerId: "", loading: true });

  let loaded: PosConfig;
  // Selling offline, a start without the shop's server works from the last good load.
  let cached: Awaited<ReturnType<typeof cachedConfiguration>> = null;
  try {
    loaded = await deps.getPosConfig(session);
  } catch (failure) {
    if (!current()) return;
    if (isUnanswered(failure) && useOfflineStore.getState().modeOn) {
      cached = await cachedConfiguration(session, deps);
      if (!current()) return;
    }
    if (!cached) {
      showToast(failureText(failure, CONFIG_LOAD_FAILED, { hostText: false }));
      config.setState({ loading: false });
      return;
    }
    loaded = cached.config;
  }
  if (!current()) return;

  const userKey = userKeyOf(loaded);
  const remembered = await deps.loadPreferences(session.host, userKey);
  if (!current()) return;
  const warehouseId = settleWarehouse(loaded, remembered);
  const billerId = settleBiller(loaded, remembered);
  config.setState({ config: loaded, warehouseId, billerId, userKey });
  deps.savePreferences(session.host, userKey, { warehouseId, billerId }).catch(() => undefined);

  const work = useWorkStore.getState();
  if (!work.customerRestored && !reauthentication) {
    const customer = defaultCustomerOf(loaded);
    if (customer) work.setCustomer(customer);
  }

  if (cached) {
    if (cached.methods.length > 0) config.setState({ paymentMethods: cached.methods });
    config.setState({ loading: false });
    return;
  }
  deps.rememberForStart(session, userKey, "config", loaded).catch(() => undefined);
  deps
    .getPaymentMethods(session)
    .then((methods) => {
      if (!current() || methods.length === 0) return;
      config.setState({ paymentMethods: methods });
      deps.rememberForStart(session, userKey, "payment-methods", methods).catch(() => undefined);
    })
    .catch(() => undefined);
  config.setState({ loading: false });
}
