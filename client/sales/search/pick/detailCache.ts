// Product details as last fetched online, per shop and warehouse, so that a
// product picked before an outage keeps its units, unit barcodes and costs
// while the server cannot be reached. Kept in memory for the lookups (which
// must not wait) and in the local SQLite store across restarts.
import { isDesktopHost } from "../../../core/bridge";
import { openWithTables } from "../../../core/store/database";
import type { SqlDatabase } from "../../../core/shell/sql";
import { hostKey } from "../../../core/store/scopes";

type Row = Record<string, unknown>;

const TABLES = [
  `CREATE TABLE IF NOT EXISTS pos_product_details (
    scope TEXT NOT NULL,
    warehouse_id TEXT NOT NULL,
    product_id TEXT NOT NULL,
    detail_json TEXT NOT NULL,
    updated_at INTEGER NOT NULL,
    PRIMARY KEY (scope, warehouse_id, product_id)
  )`,
];

/** The most recently fetched details read back at start; older ones stay on disk unread. */
export const DETAILS_READ = 3000;

export interface DetailStore {
  load(scope: string, warehouseId: string): Promise<Row[]>;
  save(scope: string, warehouseId: string, id: string, detail: Row): Promise<void>;
}

let connection: Promise<SqlDatabase> | null = null;
function database(): Promise<SqlDatabase> {
  connection ??= openWithTables(TABLES);
  connection.catch(() => (connection = null));
  return connection;
}

export const sqliteDetailStore: DetailStore = {
  async load(scope, warehouseId) {
    if (!isDesktopHost()) return [];
    const db = await database();
    const rows = await db.select(
      `SELECT detail_json FROM pos_product_details WHERE scope = $1 AND warehouse_id = $2
       ORDER BY updated_at DESC LIMIT $3`,
      [scope, warehouseId, DETAILS_READ],
    );
    const details: Row[] = [];
    for (const row of rows) {
      try {
        const detail: unknown = JSON.parse(String(row.detail_json));
        if (isRow(detail)) details.push(detail);
      } catch {
        // a damaged row is left out; the next online pick writes it again
      }
    }
    return details;
  },
  async save(scope, warehouseId, id, detail) {
    if (!isDesktopHost()) return;
    const db = await database();
    await db.execute(
      `INSERT INTO pos_product_details (scope, warehouse_id, product_id, detail_json, updated_at)
       VALUES ($1, $2, $3, $4, $5)
       ON CONFLICT(scope, warehouse_id, product_id) DO UPDATE SET
         detail_json = excluded.detail_json, updated_at = excluded.updated_at`,
      [scope, warehouseId, id, JSON.stringify(detail), Date.now()],
    );
  },
};

function isRow(value: unknown): value is Row {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function idOf(detail: Row): string {
  const id = detail.id;
  return typeof id === "string" || typeof id === "number" ? String(id) : "";
}

const shelves = new Map<string, Map<string, Row>>();
const loads = new Map<string, Promise<void>>();

function shelfKey(host: string, warehouseId: string): string {
  return `${hostKey(host)}|${warehouseId}`;
}

function shelf(host: string, warehouseId: string): Map<string, Row> {
  const key = shelfKey(host, warehouseId);
  let found = shelves.get(key);
  if (!found) {
    found = new Map();
    shelves.set(key, found);
  }
  return found;
}

/** The details cached for a shop and warehouse, by product id. */
export function cachedDetails(host: string, warehouseId: string): ReadonlyMap<string, Row> {
  return shelves.get(shelfKey(host, warehouseId)) ?? new Map();
}

/** Keeps a detail fetched online; a failed write costs only the cached copy. */
export function rememberDetail(
  host: string,
  warehouseId: string,
  detail: unknown,
  store: DetailStore = sqliteDetailStore,
): void {
  if (!isRow(detail)) return;
  const id = idOf(detail);
  if (id === "") return;
  shelf(host, warehouseId).set(id, detail);
  store.save(hostKey(host), warehouseId, id, detail).catch(() => undefined);
}

/**
 * Reads the stored details of a shop and warehouse once; a detail fetched
 * since (already in memory) is newer and stays.
 */
export function loadCachedDetails(
  host: string,
  warehouseId: string,
  store: DetailStore = sqliteDetailStore,
): Promise<void> {
  const key = shelfKey(host, warehouseId);
  let loading = loads.get(key);
  if (!loading) {
    loading = store.load(hostKey(host), warehouseId).then(
      (details) => {
        const kept = shelf(host, warehouseId);
        for (const detail of details) {
          const id = idOf(detail);
          if (id !== "" && !kept.has(id)) kept.set(id, detail);
        }
      },
      () => {
        loads.delete(key);
      },
    );
    loads.set(key, loading);
  }
  return loading;
}

/** Tests only. */
export function forgetCachedDetails(): void {
  shelves.clear();
  loads.clear();
}
