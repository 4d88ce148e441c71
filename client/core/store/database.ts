import { loadDatabase, type SqlDatabase } from "../shell/sql";

const CART_TABLES = [
  `CREATE TABLE IF NOT EXISTS pos_cart_snapshots (
    scope TEXT PRIMARY KEY NOT NULL,
    cart_json TEXT NOT NULL,
    customer_json TEXT,
    extras_json TEXT,
    updated_at INTEGER NOT NULL
  )`,
  // Databases from before a column gain it here; elsewhere this fails harmlessly.
  { optional: "ALTER TABLE pos_cart_snapshots ADD COLUMN customer_json TEXT" },
  { optional: "ALTER TABLE pos_cart_snapshots ADD COLUMN extras_json TEXT" },
  `CREATE TABLE IF NOT EXISTS pos_user_preferences (
    scope TEXT PRIMARY KEY NOT NULL,
    warehouse_id TEXT,
    biller_id TEXT,
    updated_at INTEGER NOT NULL
  )`,
];

const CATALOG_TABLES = [
  `CREATE TABLE IF NOT EXISTS pos_product_catalog (
    scope TEXT NOT NULL,
    warehouse_id TEXT NOT NULL,
    products_json TEXT NOT NULL,
    updated_at INTEGER NOT NULL,
    PRIMARY KEY (scope, warehouse_id)
  )`,
  `CREATE TABLE IF NOT EXISTS pos_product_thumbnails (
    scope TEXT NOT NULL,
    image_url TEXT NOT NULL,
    data_url TEXT NOT NULL,
    updated_at INTEGER NOT NULL,
    PRIMARY KEY (scope, image_url)
  )`,
];

/** A table statement; an optional one may fail (a column that is already there). */
export type Statement = string | { optional: string };

/** Loads the database and runs the statements that create (or upgrade) its tables. */
export async function openWithTables(statements: Statement[]): Promise<SqlDatabase> {
  const db = await loadDatabase();
  for (const statement of statements) {
    if (typeof statement === "string") {
      await db.execute(statement);
    } else {
      await db.execute(statement.optional).catch(() => undefined);
    }
  }
  return db;
}

// Opened once per process at first use; a failed open stays failed until restart.
let cartConnection: Promise<SqlDatabase> | null = null;
let catalogConnection: Promise<SqlDatabase> | null = null;

export function cartDatabase(): Promise<SqlDatabase> {
  cartConnection ??= openWithTables(CART_TABLES);
  return cartConnection;
}

export function catalogDatabase(): Promise<SqlDatabase> {
  catalogConnection ??= openWithTables(CATALOG_TABLES);
  return catalogConnection;
}

/** Tests only: forget both connections. */
export function resetConnectionsForTests(): void {
  cartConnection = null;
  catalogConnection = null;
}
