import type { Session } from "../api";
import { isDesktopHost } from "../bridge";
import type { SqlDatabase } from "../shell/sql";
import { stillCurrent } from "../state/currentSession";
import { useConfigStore } from "../state/config";
import { useSessionStore } from "../state/session";
import { openWithTables } from "./database";
import { hostKey } from "./scopes";

// What the cashier screen reads from the shop at start, kept from the last good
// read so a till selling offline can start without the shop's server. Filed per
// shop and user; a record is only handed to the sign-in it was read for, told by
// a digest of its token (never the token itself).

export type StartRecordKind = "config" | "payment-methods" | "register";

const TABLES = [
  `CREATE TABLE IF NOT EXISTS pos_start_cache (
    scope TEXT NOT NULL,
    user_key TEXT NOT NULL,
    kind TEXT NOT NULL,
    session_tag TEXT NOT NULL,
    value_json TEXT NOT NULL,
    updated_at INTEGER NOT NULL,
    PRIMARY KEY (scope, user_key, kind)
  )`,
];

let connection: Promise<SqlDatabase> | null = null;

function startDatabase(): Promise<SqlDatabase> {
  connection ??= openWithTables(TABLES);
  return connection;
}

/** Tests only: forget the connection, as a restarted app would. */
export function resetStartCacheForTests(): void {
  connection = null;
}

/** The sign-in a session stands for: SHA-256 of its long-lived token, in hex. */
export async function sessionTag(session: Session): Promise<string> {
  const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(session.token));
  return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, "0")).join("");
}

/** Keeps a good read for the next start of this sign-in; browser mode keeps nothing. */
export async function rememberForStart(
  session: Session,
  userKey: string,
  kind: StartRecordKind,
  value: unknown,
): Promise<void> {
  if (!isDesktopHost()) return;
  const db = await startDatabase();
  await db.execute(
    `INSERT INTO pos_start_cache (scope, user_key, kind, session_tag, value_json, updated_at)
     VALUES ($1, $2, $3, $4, $5, $6)
     ON CONFLICT(scope, user_key, kind) DO UPDATE SET session_tag = excluded.session_tag,
       value_json = excluded.value_json, updated_at = excluded.updated_at`,
    [
      hostKey(session.host),
      userKey,
      kind,
      await sessionTag(session),
      JSON.stringify(value),
      Date.now(),
    ],
  );
}

/** The last good read of this sign-in, or null; never fails. */
export async function recallForStart(session: Session, kind: StartRecordKind): Promise<unknown> {
  if (!isDesktopHost()) return null;
  try {
    const db = await startDatabase();
    const rows = await db.select(
      `SELECT value_json FROM pos_start_cache
       WHERE scope = $1 AND kind = $2 AND session_tag = $3 ORDER BY updated_at DESC LIMIT 1`,
      [hostKey(session.host), kind, await sessionTag(session)],
    );
    const text = rows[0]?.value_json;
    return typeof text === "string" ? (JSON.parse(text) as unknown) : null;
  } catch {
    return null;
  }
}

/**
 * The configured user's key once the configuration of `session` is loaded;
 * null when it cannot be (the load failed, or the session was replaced).
 */
export function configuredUserKey(session: Session): Promise<string | null> {
  return new Promise((resolve) => {
    const settled = (): boolean => {
      const { loading, config, userKey } = useConfigStore.getState();
      if (!stillCurrent(session)) resolve(null);
      else if (loading) return false;
      else resolve(config ? userKey : null);
      return true;
    };
    if (settled()) return;
    // A sign-out changes no configuration: the session store is heard as well.
    const stops = [useConfigStore.subscribe(follow), useSessionStore.subscribe(follow)];
    function follow() {
      if (settled()) for (const stop of stops) stop();
    }
  });
}

/** Keeps a read of the register (or the like) under the session's configured user, once known. */
export async function rememberForSessionUser(
  session: Session,
  kind: StartRecordKind,
  value: unknown,
): Promise<void> {
  if (!isDesktopHost()) return;
  const userKey = await configuredUserKey(session);
  if (userKey !== null) await rememberForStart(session, userKey, kind, value);
}
