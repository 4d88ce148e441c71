import { readLocal, writeLocal } from "../storage";
import { DEVICE_ID_KEY } from "./keys";

/** This installation's id, created at first use and never changed. */
export function getDeviceId(): string {
  const stored = (readLocal(DEVICE_ID_KEY) ?? "").trim();
  if (stored !== "") return stored;
  const id = `ruvel-pos-desktop-${crypto.randomUUID()}`;
  writeLocal(DEVICE_ID_KEY, id);
  return id;
}
