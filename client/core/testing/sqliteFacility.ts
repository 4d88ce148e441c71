// Tests only: the host's SQL facility on a real SQLite (sql.js, compiled to
// WebAssembly), answering "sql:load", "sql:execute" and "sql:select" of a fake
// desktop with the host's rules: "$N" takes the N-th value, a missing value is
// NULL, every statement of a query runs, rows come back as column → value.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import initSqlJs, { type BindParams, type Database, type SqlValue } from "sql.js";
import type { FakeDesktop } from "./fakeDesktop";

const require = createRequire(import.meta.url);
let engine: ReturnType<typeof initSqlJs> | null = null;

function sqlJs() {
  if (!engine) {
    const wasm = readFileSync(require.resolve("sql.js/dist/sql-wasm.wasm"));
    const bytes = wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength);
    engine = initSqlJs({ wasmBinary: bytes as ArrayBuffer });
  }
  return engine;
}

/** A fresh in-memory database, standing for one database file on disk. */
export async function newDatabaseFile(): Promise<Database> {
  return new (await sqlJs()).Database();
}

function bound(values: unknown): BindParams {
  const params: Record<string, SqlValue> = {};
  (Array.isArray(values) ? values : []).forEach((value, index) => {
    params[`$${index + 1}`] =
      value === null || typeof value === "string" || typeof value === "number"
        ? value
        : typeof value === "boolean"
          ? Number(value)
          : JSON.stringify(value);
  });
  return params;
}

function run(db: Database, query: string, values: unknown, rows?: Record<string, unknown>[]) {
  for (const statement of db.iterateStatements(query)) {
    try {
      statement.bind(bound(values));
      while (statement.step()) rows?.push(statement.getAsObject());
    } finally {
      statement.free();
    }
  }
}

/**
 * Serves the fake desktop's SQL commands from `files` (database name → file);
 * a name not there yet gets a new empty file, as SQLite creates one.
 */
export async function serveSqlite(host: FakeDesktop, files = new Map<string, Database>()) {
  const opened = new Map<string, Database>();
  const fileOf = async (name: unknown) => {
    const db = String(name);
    if (!db.startsWith("sqlite:") || db.length === "sqlite:".length || db.includes("/")) {
      throw `invalid database name: ${db}`;
    }
    if (!files.has(db)) files.set(db, await newDatabaseFile());
    const file = files.get(db) as Database;
    opened.set(db, file);
    return file;
  };
  host.handle("sql:load", async ({ db }) => {
    await fileOf(db);
    return db;
  });
  host.handle("sql:execute", async ({ db, query, values }) => {
    const file = await fileOf(db);
    const before = file.exec("SELECT total_changes()")[0].values[0][0] as number;
    run(file, String(query), values);
    const after = file.exec("SELECT total_changes(), last_insert_rowid()")[0].values[0];
    return { rowsAffected: (after[0] as number) - before, lastInsertId: after[1] };
  });
  host.handle("sql:select", async ({ db, query, values }) => {
    const rows: Record<string, unknown>[] = [];
    run(await fileOf(db), String(query), values, rows);
    return rows;
  });
  return { files, opened };
}

/** Rows of `query` on a database file, for checking what was really stored. */
export function rowsOf(file: Database, query: string, values: SqlValue[] = []) {
  const rows: Record<string, unknown>[] = [];
  run(file, query, values, rows);
  return rows;
}
