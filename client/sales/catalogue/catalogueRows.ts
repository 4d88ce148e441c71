// The catalogue's rows kept once more, one table row per product row in the
// order the panel shows them, so that a restart paints the first cards from a
// small page instead of parsing the whole assortment first. Written in
// batches after the list itself has been saved; a page set that was not
// written to the end is never read.
import { isDesktopHost } from "../../core/bridge";
import { loadDatabase, type SqlDatabase } from "../../core/shell/sql";
import { hostKey } from "../../core/store/scopes";

// One query, so opening the tables costs a single round trip to the host.
const TABLES = `
  CREATE TABLE IF NOT EXISTS pos_product_catalog_rows (
    scope TEXT NOT NULL,
    warehouse_id TEXT NOT NULL,
    position INTEGER NOT NULL,
    row_json TEXT NOT NULL,
    PRIMARY KEY (scope, warehouse_id, position)
  );
  CREATE TABLE IF NOT EXISTS pos_product_catalog_pages (
    scope TEXT NOT NULL,
    warehouse_id TEXT NOT NULL,
    row_count INTEGER NOT NULL,
    complete INTEGER NOT NULL,
    updated_at INTEGER NOT NULL,
    PRIMARY KEY (scope, warehouse_id)
  );`;

/** Rows per write: small enough that the host's main thread is never held for long. */
export const WRITE_BATCH = 2000;

let connection: Promise<SqlDatabase> | null = null;

function database(): Promise<SqlDatabase> {
  connection ??= (async () => {
    const db = await loadDatabase();
    await db.execute(TABLES);
    return db;
  })();
  connection.catch(() => (connection = null));
  return connection;
}

/** Opens the tables ahead of the first read, while the shop's settings still load. */
export function prepareCatalogRows(): void {
  if (isDesktopHost()) database().catch(() => undefined);
}

/**
 * Up to `limit` rows in shown order from `offset` on; null when no complete
 * page set exists (never written, written by an older version, or cut short).
 */
export async function loadCatalogRows(
  host: string,
  warehouseId: string,
  offset: number,
  limit: number,
): Promise<unknown[] | null> {
  if (!isDesktopHost()) return null;
  try {
    const db = await database();
    const rows = await db.select(
      `SELECT r.row_json FROM pos_product_catalog_pages p
       JOIN pos_product_catalog_rows r
         ON r.scope = p.scope AND r.warehouse_id = p.warehouse_id
       WHERE p.scope = $1 AND p.warehouse_id = $2 AND p.complete = 1
         AND r.position >= $3 AND r.position < $4
       ORDER BY r.position`,
      [hostKey(host), warehouseId, offset, offset + limit],
    );
    if (rows.length === 0 && offset === 0) return null;
    const parsed: unknown[] = [];
    for (const row of rows) {
      try {
        parsed.push(JSON.parse(String(row.row_json)));
      } catch {
        // a damaged row is left out; the backend's list replaces them all soon
      }
    }
    return parsed;
  } catch {
    return null;
  }
}

let writing = 0;
let queue: Promise<void> = Promise.resolve();

/**
 * Replaces the page set with `rows` (already in shown order), a batch at a
 * time, yielding between batches. A newer write supersedes an unfinished one.
 */
export function saveCatalogRows(
  host: string,
  warehouseId: string,
  rows: readonly unknown[],
  pause: () => Promise<void> = () => new Promise((done) => setTimeout(done, 0)),
): Promise<void> {
  if (!isDesktopHost()) return Promise.resolve();
  const mine = ++writing;
  const scope = hostKey(host);
  const run = async () => {
    if (mine !== writing) return;
    const db = await database();
    const mark = (complete: number) =>
      db.execute(
        `INSERT INTO pos_product_catalog_pages (scope, warehouse_id, row_count, complete, updated_at)
         VALUES ($1, $2, $3, $4, $5)
         ON CONFLICT(scope, warehouse_id) DO UPDATE SET row_count = excluded.row_count,
           complete = excluded.complete, updated_at = excluded.updated_at`,
        [scope, warehouseId, rows.length, complete, Date.now()],
      );
    await mark(0);
    await db.execute(
      "DELETE FROM pos_product_catalog_rows WHERE scope = $1 AND warehouse_id = $2",
      [scope, warehouseId],
    );
    for (let start = 0; start < rows.length; start += WRITE_BATCH) {
      if (mine !== writing) return;
      await pause();
      const batch = JSON.stringify(rows.slice(start, start + WRITE_BATCH));
      await db.execute(
        `INSERT INTO pos_product_catalog_rows (scope, warehouse_id, position, row_json)
         SELECT $1, $2, $3 + key, value FROM json_each($4)`,
        [scope, warehouseId, start, batch],
      );
    }
    if (mine === writing) await mark(1);
  };
  queue = queue.then(run, run);
  return queue;
}
