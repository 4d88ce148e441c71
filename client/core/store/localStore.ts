import { invoke, isDesktopHost } from "../bridge";
import { readLocal, writeLocal } from "../storage";
import { cartDatabase, catalogDatabase } from "./database";
import { cartScope, hostKey, preferenceScope } from "./scopes";

/** A customer record as the cart keeps it; only `id` matters here. */
export type CustomerRecord = Record<string, unknown>;

export interface CartSnapshot<Line = unknown> {
  cart: Line[];
  customer: CustomerRecord | null;
  /** What belongs with the cart besides lines and customer, by feature; absent when none. */
  extras?: Record<string, unknown>;
}

export interface Preferences {
  warehouseId: string;
  billerId: string;
}

function parseJson(text: unknown): unknown {
  if (typeof text !== "string" || text === "") return undefined;
  return JSON.parse(text);
}

function listOf(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

function recordOrNull(value: unknown): CustomerRecord | null {
  return value && typeof value === "object" && !Array.isArray(value)
    ? (value as CustomerRecord)
    : null;
}

function textOf(value: unknown): string {
  return value === undefined || value === null ? "" : String(value);
}

const cartKey = (host: string) => `ruvel-pos-cart:${cartScope(host)}`;
const preferencesKey = (host: string, user: string) =>
  `ruvel-pos-preferences:${preferenceScope(host, user)}`;
const catalogKey = (host: string, warehouseId: string) =>
  `ruvel-pos-catalog:${hostKey(host)}|${warehouseId}`;

export async function loadCartSnapshot(host: string): Promise<CartSnapshot> {
  try {
    if (!isDesktopHost()) {
      const stored = parseJson(readLocal(cartKey(host)));
      if (Array.isArray(stored)) return { cart: stored, customer: null };
      const record = recordOrNull(stored);
      return withExtras(
        { cart: listOf(record?.cart), customer: recordOrNull(record?.customer) },
        record?.extras,
      );
    }
    const db = await cartDatabase();
    const rows = await db.select(
      "SELECT cart_json, customer_json, extras_json FROM pos_cart_snapshots WHERE scope = $1 LIMIT 1",
      [cartScope(host)],
    );
    const row = rows[0];
    if (!row) return { cart: [], customer: null };
    return withExtras(
      {
        cart: listOf(parseJson(row.cart_json)),
        customer: recordOrNull(parseJson(row.customer_json)),
      },
      parseJson(row.extras_json),
    );
  } catch {
    return { cart: [], customer: null };
  }
}

function withExtras(snapshot: CartSnapshot, extras: unknown): CartSnapshot {
  const record = recordOrNull(extras);
  return record && Object.keys(record).length > 0 ? { ...snapshot, extras: record } : snapshot;
}

export async function saveCartSnapshot(
  host: string,
  cart: unknown[],
  customer?: CustomerRecord | null,
  extras?: Record<string, unknown>,
): Promise<void> {
  const kept = extras && Object.keys(extras).length > 0 ? extras : null;
  if (!isDesktopHost()) {
    writeLocal(
      cartKey(host),
      JSON.stringify({ cart, customer: customer ?? null, ...(kept ? { extras: kept } : {}) }),
    );
    return;
  }
  const db = await cartDatabase();
  // One statement, so lines, customer and extras are never stored half-way.
  await db.execute(
    `INSERT INTO pos_cart_snapshots (scope, cart_json, customer_json, extras_json, updated_at)
     VALUES ($1, $2, $3, $4, $5)
     ON CONFLICT(scope) DO UPDATE SET cart_json = excluded.cart_json,
       customer_json = excluded.customer_json, extras_json = excluded.extras_json,
       updated_at = excluded.updated_at`,
    [
      cartScope(host),
      JSON.stringify(cart),
      customer ? JSON.stringify(customer) : null,
      kept ? JSON.stringify(kept) : null,
      Date.now(),
    ],
  );
}

export async function loadPreferences(host: string, userName: string): Promise<Preferences> {
  try {
    if (!isDesktopHost()) {
      const stored = recordOrNull(parseJson(readLocal(preferencesKey(host, userName))));
      return { warehouseId: textOf(stored?.warehouseId), billerId: textOf(stored?.billerId) };
    }
    const db = await cartDatabase();
    const rows = await db.select(
      "SELECT warehouse_id, biller_id FROM pos_user_preferences WHERE scope = $1 LIMIT 1",
      [preferenceScope(host, userName)],
    );
    return { warehouseId: textOf(rows[0]?.warehouse_id), billerId: textOf(rows[0]?.biller_id) };
  } catch {
    return { warehouseId: "", billerId: "" };
  }
}

export async function savePreferences(
  host: string,
  userName: string,
  preferences: Preferences,
): Promise<void> {
  if (!isDesktopHost()) {
    writeLocal(preferencesKey(host, userName), JSON.stringify(preferences));
    return;
  }
  const db = await cartDatabase();
  await db.execute(
    `INSERT INTO pos_user_preferences (scope, warehouse_id, biller_id, updated_at)
     VALUES ($1, $2, $3, $4)
     ON CONFLICT(scope) DO UPDATE SET warehouse_id = excluded.warehouse_id,
       biller_id = excluded.biller_id, updated_at = excluded.updated_at`,
    [
      preferenceScope(host, userName),
      preferences.warehouseId || null,
      preferences.billerId || null,
      Date.now(),
    ],
  );
}

export async function loadCatalog(host: string, warehouseId: string | number): Promise<unknown[]> {
  const warehouse = String(warehouseId);
  try {
    if (!isDesktopHost()) return listOf(parseJson(readLocal(catalogKey(host, warehouse))));
    const db = await catalogDatabase();
    const rows = await db.select(
      "SELECT products_json FROM pos_product_catalog WHERE scope = $1 AND warehouse_id = $2 LIMIT 1",
      [hostKey(host), warehouse],
    );
    return listOf(parseJson(rows[0]?.products_json));
  } catch {
    return [];
  }
}

export async function saveCatalog(
  host: string,
  warehouseId: string | number,
  products: unknown[],
): Promise<void> {
  const warehouse = String(warehouseId);
  if (!isDesktopHost()) {
    writeLocal(catalogKey(host, warehouse), JSON.stringify(products));
    return;
  }
  const db = await catalogDatabase();
  await db.execute(
    `INSERT INTO pos_product_catalog (scope, warehouse_id, products_json, updated_at)
     VALUES ($1, $2, $3, $4)
     ON CONFLICT(scope, warehouse_id) DO UPDATE SET products_json = excluded.products_json,
       updated_at = excluded.updated_at`,
    [hostKey(host), warehouse, JSON.stringify(products), Date.now()],
  );
}

export async function loadThumbnails(host: string): Promise<Map<string, string>> {
  const thumbnails = new Map<string, string>();
  if (!isDesktopHost()) return thumbnails;
  try {
    const db = await catalogDatabase();
    const rows = await db.select(
      "SELECT image_url,data_url FROM pos_product_thumbnails WHERE scope = $1",
      [hostKey(host)],
    );
    for (const row of rows) {
      if (typeof row.image_url === "string" && typeof row.data_url === "string") {
        thumbnails.set(row.image_url, row.data_url);
      }
    }
  } catch {
    // an unreadable cache only costs the cached pictures
  }
  return thumbnails;
}

export async function cacheThumbnail(host: string, url: string): Promise<string> {
  if (!isDesktopHost()) return url;
  const dataUrl = String(await invoke<string>("fetch_image", { url }));
  const db = await catalogDatabase();
  await db.execute(
    `INSERT INTO pos_product_thumbnails (scope, image_url, data_url, updated_at)
     VALUES ($1, $2, $3, $4)
     ON CONFLICT(scope, image_url) DO UPDATE SET data_url = excluded.data_url,
       updated_at = excluded.updated_at`,
    [hostKey(host), url, dataUrl, Date.now()],
  );
  return dataUrl;
}
