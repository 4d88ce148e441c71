import { formatLocalDateTime } from "../../core/format";
import { soldOfflineNote } from "./texts";

// The device id is "ruvel-pos-desktop-" + a UUID; its first four characters
// would be the same on every till, so the till is named by the UUID's.
const DEVICE_ID_PREFIX = "ruvel-pos-desktop-";

/** Four characters naming this till in a provisional number. */
export function tillCode(deviceId: string): string {
  const id = deviceId.trim();
  const own = id.startsWith(DEVICE_ID_PREFIX) ? id.slice(DEVICE_ID_PREFIX.length) : id;
  return own.slice(0, 4);
}

/** "OFF-" + the till's code + "-" + its sequence number. */
export function provisionalNumber(deviceId: string, sequence: number): string {
  return `OFF-${tillCode(deviceId)}-${sequence}`;
}

/** The staff note of a sale taken offline: the cashier's note, then the offline line. */
export function offlineStaffNote(
  staffNote: string | undefined,
  soldAt: Date,
  provisional: string,
): string {
  const line = soldOfflineNote(formatLocalDateTime(soldAt), provisional);
  const own = (staffNote ?? "").trim();
  return own === "" ? line : `${own}\n${line}`;
}
