import { readLocal, removeLocal, writeLocal } from "../storage";
import { HOST_MIGRATED_KEY, LOGIN_HOST_KEY } from "./keys";

// Earlier builds filled the host field with a shop on the local network; a
// machine that never changed it must start with an empty host instead.
const FORMER_DEFAULT_HOST = /^https?:\/\/192\.168\.1\.10:8080\/?$/i;

/** Runs once per machine, when the sign-in screen is first built. */
export function migrateRememberedHost(): void {
  if (readLocal(HOST_MIGRATED_KEY) !== null) return;
  writeLocal(HOST_MIGRATED_KEY, "1");
  const host = (readLocal(LOGIN_HOST_KEY) ?? "").trim();
  if (FORMER_DEFAULT_HOST.test(host)) removeLocal(LOGIN_HOST_KEY);
}
