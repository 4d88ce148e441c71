import { getPaymentMethods, getPosConfig, type Session } from "../api";
import { settleBiller, settleWarehouse, defaultCustomerOf, userKeyOf } from "../config/settle";
import { useConfigStore } from "../state/config";
import { showToast } from "../state/chrome";
import { useSessionStore } from "../state/session";
import { useWorkStore } from "../state/work";
import { loadPreferences, savePreferences } from "../store/localStore";
import { CONFIG_LOAD_FAILED } from "../texts";
import { failureText } from "../api/failure";

export const configLoadDeps = {
  getPosConfig,
  getPaymentMethods,
  loadPreferences,
  savePreferences,
};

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

  let loaded;
  try {
    loaded = await deps.getPosConfig(session);
  } catch (failure) {
    if (!current()) return;
    showToast(failureText(failure, CONFIG_LOAD_FAILED, { hostText: false }));
    config.setState({ loading: false });
    return;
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

  deps
    .getPaymentMethods(session)
    .then((methods) => {
      if (current() && methods.length > 0) config.setState({ paymentMethods: methods });
    })
    .catch(() => undefined);
  config.setState({ loading: false });
}
