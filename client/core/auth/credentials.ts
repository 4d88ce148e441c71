import { invoke, isDesktopHost } from "../bridge";
import { removeLocal } from "../storage";
import { DEV_SECURE_PREFIX } from "./keys";

// In host mode the desktop credential store holds these values. A plain browser
// (development only) keeps them for the tab in session storage, never in local
// storage, so neither the token nor a password is left on disk in the clear.

function devStore(): Storage | undefined {
  try {
    return globalThis.sessionStorage;
  } catch {
    return undefined;
  }
}

export async function secureGet(account: string): Promise<string | null> {
  if (isDesktopHost()) {
    const value = await invoke<string | null>("secure_get", { account });
    return typeof value === "string" ? value : null;
  }
  removeLocal(DEV_SECURE_PREFIX + account);
  return devStore()?.getItem(DEV_SECURE_PREFIX + account) ?? null;
}

export async function secureSet(account: string, value: string): Promise<void> {
  if (isDesktopHost()) {
    await invoke("secure_set", { account, value });
    return;
  }
  removeLocal(DEV_SECURE_PREFIX + account);
  devStore()?.setItem(DEV_SECURE_PREFIX + account, value);
}

export async function secureDelete(account: string): Promise<void> {
  if (isDesktopHost()) {
    await invoke("secure_delete", { account });
    return;
  }
  removeLocal(DEV_SECURE_PREFIX + account);
  devStore()?.removeItem(DEV_SECURE_PREFIX + account);
}
