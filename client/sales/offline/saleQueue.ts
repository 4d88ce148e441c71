import type { Fields, SaleSubmission } from "../../core/api";
import { KEY_PREFIX, makeIdempotencyKey } from "../../core/api/idempotency";
import { saleFields } from "../../core/api/sales";
import { readNumber, readText } from "../../core/records/read";
import type { SqlDatabase } from "../../core/shell/sql";
import { openWithTables, type Statement } from "../../core/store/database";
import { hostKey } from "../../core/store/scopes";
import type { DeliveryQueue } from "./delivery";
import { offlineStaffNote, provisionalNumber } from "./provisional";

/**
 * queued → sending → stored | refused; refused → queued again by "Kirim ulang";
 * a sale left sending by a killed app goes back to queued. The key never changes.
 */
export type QueuedSaleState = "queued" | "sending" | "stored" | "refused";

export interface QueuedSale {
  /** Order of taking: sales are delivered by it. */
  id: number;
  provisionalNumber: string;
  /** The idempotency key every post of this sale carries. */
  key: string;
  /** The sale form exactly as it is posted. */
  form: Fields;
  cashier: string;
  /** Local time of the sale, milliseconds since 1970. */
  soldAt: number;
  state: QueuedSaleState;
  /** The backend's refusal, while refused. */
  message: string;
  /** The backend's reference once stored. */
  reference: string;
  /** The form's `grand_total`. */
  total: number;
}

export interface OfflineSale {
  /** The session's host: queues of different shops never mix. */
  host: string;
  /** The sale as checkout would submit it; its own key, if any, is ignored (see `key`). */
  sale: SaleSubmission;
  cashier: string;
  deviceId: string;
  /** A key the sale already went out under; a new sale key otherwise. */
  key?: string;
  /**
   * The sale already went out under `key` and the shop may hold it: its form
   * stays byte for byte as sent, without the offline line in the staff note,
   * or a delivery under the same key would be refused as a different sale.
   */
  alreadySent?: boolean;
  soldAt?: Date;
}

const TABLES: Statement[] = [
  `CREATE TABLE IF NOT EXISTS pos_offline_sales (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    scope TEXT NOT NULL,
    provisional_no TEXT NOT NULL UNIQUE,
    idempotency_key TEXT NOT NULL UNIQUE,
    form_json TEXT NOT NULL,
    cashier TEXT NOT NULL,
    sold_at INTEGER NOT NULL,
    state TEXT NOT NULL,
    message TEXT NOT NULL DEFAULT '',
    reference_no TEXT NOT NULL DEFAULT '',
    updated_at INTEGER NOT NULL
  )`,
  // One counter per till, apart from the sales, so a number is never given twice.
  `CREATE TABLE IF NOT EXISTS pos_offline_sequence (
    till TEXT PRIMARY KEY NOT NULL,
    last INTEGER NOT NULL
  )`,
];

let connection: Promise<SqlDatabase> | null = null;

/** The store's database with the queue's tables, opened once per process. */
export function offlineDatabase(): Promise<SqlDatabase> {
  connection ??= openWithTables(TABLES);
  return connection;
}

/** Tests only: forget the connection, as a restarted app would. */
export function resetOfflineDatabaseForTests(): void {
  connection = null;
}

const COLUMNS =
  "id, provisional_no, idempotency_key, form_json, cashier, sold_at, state, message, reference_no";

const STATES: readonly QueuedSaleState[] = ["queued", "sending", "stored", "refused"];

function readForm(text: unknown): Fields {
  try {
    const parsed: unknown = JSON.parse(readText(text));
    return Array.isArray(parsed) ? (parsed as Fields) : [];
  } catch {
    return [];
  }
}

function decodeRow(row: Record<string, unknown>): QueuedSale {
  const form = readForm(row.form_json);
  const state = readText(row.state) as QueuedSaleState;
  return {
    id: readNumber(row.id),
    provisionalNumber: readText(row.provisional_no),
    key: readText(row.idempotency_key),
    form,
    cashier: readText(row.cashier),
    soldAt: readNumber(row.sold_at),
    state: STATES.includes(state) ? state : "queued",
    message: readText(row.message),
    reference: readText(row.reference_no),
    total: readNumber(form.find(([name]) => name === "grand_total")?.[1]),
  };
}

/** The durable queue of sales taken while the shop's server could not be reached. */
export class SaleQueue {
  // Enqueues run one after another: each reads the till's next number.
  private enqueueChain: Promise<unknown> = Promise.resolve();

  constructor(
    private readonly database: () => Promise<SqlDatabase> = offlineDatabase,
    private readonly now: () => number = Date.now,
  ) {}

  /**
   * Stores the sale, its key, number and staff-note line in one transaction;
   * when this resolves the sale survives a crash.
   */
  enqueue(input: OfflineSale): Promise<QueuedSale> {
    const next = this.enqueueChain.then(() => this.insert(input));
    this.enqueueChain = next.catch(() => undefined);
    return next;
  }

  private async insert(input: OfflineSale): Promise<QueuedSale> {
    const db = await this.database();
    const till = input.deviceId.trim();
    const rows = await db.select("SELECT last FROM pos_offline_sequence WHERE till = $1", [till]);
    const sequence = readNumber(rows[0]?.last) + 1;
    const provisional = provisionalNumber(till, sequence);
    const soldAt = input.soldAt ?? new Date(this.now());
    const key = input.key || makeIdempotencyKey(KEY_PREFIX.sale);
    const staffNote = input.alreadySent
      ? input.sale.staffNote
      : offlineStaffNote(input.sale.staffNote, soldAt, provisional);
    const form = saleFields({ ...input.sale, staffNote, idempotencyKey: undefined });
    const values = [
      till,
      sequence,
      hostKey(input.host),
      provisional,
      key,
      JSON.stringify(form),
      input.cashier,
      soldAt.getTime(),
      this.now(),
    ];
    try {
      await db.execute(
        `BEGIN IMMEDIATE;
         INSERT INTO pos_offline_sequence (till, last) VALUES ($1, $2)
           ON CONFLICT(till) DO UPDATE SET last = excluded.last;
         INSERT INTO pos_offline_sales (scope, provisional_no, idempotency_key, form_json,
           cashier, sold_at, state, updated_at)
           VALUES ($3, $4, $5, $6, $7, $8, 'queued', $9);
         COMMIT;`,
        values,
      );
    } catch (failure) {
      // A statement failed inside the transaction: leave nothing half-done or open.
      await db.execute("ROLLBACK").catch(() => undefined);
      throw failure;
    }
    const stored = await db.select(
      `SELECT ${COLUMNS} FROM pos_offline_sales WHERE idempotency_key = $1`,
      [key],
    );
    return decodeRow(stored[0] ?? {});
  }

  /** The shop's sales not yet stored (queued, sending, refused), in order of taking. */
  async unsent(host: string): Promise<QueuedSale[]> {
    const db = await this.database();
    const rows = await db.select(
      `SELECT ${COLUMNS} FROM pos_offline_sales WHERE scope = $1 AND state <> 'stored' ORDER BY id`,
      [hostKey(host)],
    );
    return rows.map(decodeRow);
  }

  /** The sale queued under this idempotency key, whatever its state, or null. */
  async byKey(key: string): Promise<QueuedSale | null> {
    const db = await this.database();
    const rows = await db.select(
      `SELECT ${COLUMNS} FROM pos_offline_sales WHERE idempotency_key = $1`,
      [key],
    );
    return rows[0] ? decodeRow(rows[0]) : null;
  }

  async get(id: number): Promise<QueuedSale | null> {
    const db = await this.database();
    const rows = await db.select(`SELECT ${COLUMNS} FROM pos_offline_sales WHERE id = $1`, [id]);
    return rows[0] ? decodeRow(rows[0]) : null;
  }

  /** Sales waiting for delivery (queued or sending), for "Offline · <n> antre". */
  async waitingCount(host: string): Promise<number> {
    const db = await this.database();
    const rows = await db.select(
      `SELECT COUNT(*) AS n FROM pos_offline_sales
       WHERE scope = $1 AND state IN ('queued', 'sending')`,
      [hostKey(host)],
    );
    return readNumber(rows[0]?.n);
  }

  /** The queue as a delivery campaign of this shop and cashier sees it. */
  forCashier(host: string, cashier: string): DeliveryQueue {
    return {
      claimNext: () => this.claimNext(host, cashier),
      markStored: (id, reference) => this.markStored(id, reference),
      markRefused: (id, message) => this.markRefused(id, message),
      release: (id) => this.release(id),
      waitingCount: () => this.waitingCount(host),
    };
  }

  /** The first queued sale of this cashier, now marked sending; null when none waits. */
  async claimNext(host: string, cashier: string): Promise<QueuedSale | null> {
    const db = await this.database();
    const rows = await db.select(
      `SELECT ${COLUMNS} FROM pos_offline_sales
       WHERE scope = $1 AND cashier = $2 AND state = 'queued' ORDER BY id LIMIT 1`,
      [hostKey(host), cashier],
    );
    if (!rows[0]) return null;
    const sale = decodeRow(rows[0]);
    return (await this.move(sale.id, "queued", "sending")) ? { ...sale, state: "sending" } : null;
  }

  markStored(id: number, reference: string): Promise<boolean> {
    return this.move(id, "sending", "stored", { reference });
  }

  /** The backend answered no: kept with its message until sent again. */
  markRefused(id: number, message: string): Promise<boolean> {
    return this.move(id, "sending", "refused", { message });
  }

  /** A delivery that stopped before an answer: back in line, same key. */
  release(id: number): Promise<boolean> {
    return this.move(id, "sending", "queued");
  }

  /** "Kirim ulang": a refused sale goes back in line under its own key and place. */
  resend(id: number): Promise<boolean> {
    return this.move(id, "refused", "queued", { message: "" });
  }

  /** At start: sales the app was killed while sending go back in line, same key. */
  async recoverInterrupted(): Promise<number> {
    const db = await this.database();
    const result = await db.execute(
      "UPDATE pos_offline_sales SET state = 'queued', updated_at = $1 WHERE state = 'sending'",
      [this.now()],
    );
    return result.rowsAffected;
  }

  private async move(
    id: number,
    from: QueuedSaleState,
    to: QueuedSaleState,
    detail: { message?: string; reference?: string } = {},
  ): Promise<boolean> {
    const db = await this.database();
    const result = await db.execute(
      `UPDATE pos_offline_sales
       SET state = $1, message = COALESCE($2, message), reference_no = COALESCE($3, reference_no),
         updated_at = $4
       WHERE id = $5 AND state = $6`,
      [to, detail.message ?? null, detail.reference ?? null, this.now(), id, from],
    );
    return result.rowsAffected === 1;
  }
}
