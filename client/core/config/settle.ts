import type { PosConfig } from "../api";
import { DEFAULT_CUSTOMER_NAME } from "../texts";
import type { CustomerRecord, Preferences } from "../store/localStore";

function text(value: unknown): string {
  return value === undefined || value === null ? "" : String(value);
}

function record(value: unknown): Record<string, unknown> {
  return value && typeof value === "object" ? (value as Record<string, unknown>) : {};
}

function idsOf(list: unknown): string[] {
  return Array.isArray(list) ? list.map((entry) => text(record(entry).id)) : [];
}

/** The preference user key: user name, else e-mail, else "default". */
export function userKeyOf(config: PosConfig): string {
  const user = record(config.user);
  return text(user.username) || text(user.email) || "default";
}

/** The first candidate that is listed, else the fallbacks in order, else the first listed. */
function choose(listed: string[], candidates: string[], fallbacks: string[]): string {
  for (const candidate of candidates) {
    if (candidate !== "" && listed.includes(candidate)) return candidate;
  }
  for (const fallback of fallbacks) if (fallback !== "") return fallback;
  return listed[0] ?? "";
}

export function settleWarehouse(config: PosConfig, remembered: Preferences): string {
  const user = record(config.user);
  const own = text(user.warehouse_id) || text(user.warehouse);
  return choose(
    idsOf(config.warehouses),
    [own, remembered.warehouseId],
    [text(config.default_warehouse)],
  );
}

export function settleBiller(config: PosConfig, remembered: Preferences): string {
  const user = record(config.user);
  const own = text(user.biller_id) || text(user.biller);
  return choose(
    idsOf(config.billers),
    [own, remembered.billerId],
    [text(config.default_biller), text(config.default_biller_id)],
  );
}

/** The configuration's default customer, or null when it names none. */
export function defaultCustomerOf(config: PosConfig): CustomerRecord | null {
  const customer = record(config.default_customer);
  if (text(customer.id) !== "") {
    return { id: customer.id, name: customer.name, company: customer.company };
  }
  const settings = record(config.settings);
  if (text(settings.default_customer) !== "") {
    return {
      id: settings.default_customer,
      name: text(settings.default_customer_name) || DEFAULT_CUSTOMER_NAME,
    };
  }
  return null;
}

/** The user name re-authentication signs in with: the remembered one, else the configuration's. */
export function reauthUserName(remembered: string | null, config: PosConfig | null): string {
  const typed = (remembered ?? "").trim();
  if (typed !== "") return typed;
  return text(record(config?.user).username).trim();
}
