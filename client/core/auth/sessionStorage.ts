import { clearRefreshSlot, requestSignIn, type Session } from "../api";
import { readLocal, removeLocal } from "../storage";
import { getDeviceId } from "./deviceId";
import { secureDelete, secureGet, secureSet } from "./credentials";
import { LEGACY_PASSWORD_KEY, LEGACY_SESSION_KEY, PASSWORD_ACCOUNT, SESSION_ACCOUNT } from "./keys";
import { normalizeHost } from "./normalizeHost";

function storedSessionJson(host: string, token: string): string {
  return JSON.stringify({ host, token });
}

function storedPair(text: string | null): { host: string; token: string } | null {
  if (!text) return null;
  try {
    const value = JSON.parse(text) as unknown;
    if (!value || typeof value !== "object") return null;
    const { host, token } = value as { host?: unknown; token?: unknown };
    if (typeof host !== "string" || typeof token !== "string") return null;
    if (host === "" || token === "") return null;
    return { host, token };
  } catch {
    return null;
  }
}

export async function signIn(typedHost: string, username: string, password: string) {
  const host = normalizeHost(typedHost);
  const session: Session = await requestSignIn(host, username, password, getDeviceId());
  clearRefreshSlot();
  try {
    await secureSet(SESSION_ACCOUNT, storedSessionJson(session.host, session.token));
  } finally {
    // An older token in local storage is readable on disk: it goes even when storing failed.
    removeLocal(LEGACY_SESSION_KEY);
  }
  return session;
}

/** The stored session without access token, or null; never fails. */
export async function restoreSession(): Promise<Session | null> {
  try {
    let value = await secureGet(SESSION_ACCOUNT);
    if (!value) {
      const legacy = storedPair(readLocal(LEGACY_SESSION_KEY));
      if (legacy) {
        value = storedSessionJson(legacy.host, legacy.token);
        await secureSet(SESSION_ACCOUNT, value);
      }
    }
    removeLocal(LEGACY_SESSION_KEY);
    const pair = storedPair(value);
    return pair ? { host: pair.host, token: pair.token } : null;
  } catch {
    // The token must not linger in local storage even when the store is unreachable.
    removeLocal(LEGACY_SESSION_KEY);
    return null;
  }
}

export async function clearSession(): Promise<void> {
  clearRefreshSlot();
  removeLocal(LEGACY_SESSION_KEY);
  await secureDelete(SESSION_ACCOUNT);
}

export async function loadRememberedPassword(): Promise<string> {
  try {
    let value = await secureGet(PASSWORD_ACCOUNT);
    if (!value) {
      const legacy = readLocal(LEGACY_PASSWORD_KEY);
      if (legacy) {
        await secureSet(PASSWORD_ACCOUNT, legacy);
        value = legacy;
      }
    }
    return value ?? "";
  } finally {
    // A password in local storage is readable on disk: it goes even when the move failed.
    removeLocal(LEGACY_PASSWORD_KEY);
  }
}

export async function saveRememberedPassword(password?: string | null): Promise<void> {
  removeLocal(LEGACY_PASSWORD_KEY);
  if (password) await secureSet(PASSWORD_ACCOUNT, password);
  else await secureDelete(PASSWORD_ACCOUNT);
}
