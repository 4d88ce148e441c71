import { invoke } from "../bridge";
import { showToast } from "../state/chrome";

export const DATABASE = "sqlite:ruvel-pos.db";

export interface ExecuteResult {
  rowsAffected: number;
  lastInsertId: number;
}

export type SqlValue = string | number | null;
export type Row = Record<string, unknown>;

/** A failure of the SQL facility, carrying the facility's own text. */
export class SqlError extends Error {
  constructor(text: string) {
    super(text);
    this.name = "SqlError";
  }
}

async function call<T>(operation: string, args: Record<string, unknown>): Promise<T> {
  try {
    return await invoke<T>(operation, args);
  } catch (failure) {
    throw new SqlError(typeof failure === "string" ? failure : String(failure));
  }
}

/** One database connection of the host's SQL facility. */
export interface SqlDatabase {
  execute(query: string, values?: SqlValue[]): Promise<ExecuteResult>;
  select(query: string, values?: SqlValue[]): Promise<Row[]>;
}

/** Shown when the host found the local file damaged and started a new one. */
export function recoveredDatabaseMessage(keptAs: string): string {
  return `Data lokal rusak dan disimpan sebagai ${keptAs}; aplikasi memakai data lokal baru.`;
}

export async function loadDatabase(name: string = DATABASE): Promise<SqlDatabase> {
  const db = await call<string>("sql:load", { db: name });
  const keptAs = await call<unknown>("sql:recovered", { db }).catch(() => null);
  if (typeof keptAs === "string" && keptAs !== "") showToast(recoveredDatabaseMessage(keptAs));
  return {
    execute: (query, values = []) => call<ExecuteResult>("sql:execute", { db, query, values }),
    select: async (query, values = []) => {
      const rows = await call<unknown>("sql:select", { db, query, values });
      return Array.isArray(rows) ? (rows as Row[]) : [];
    },
  };
}
