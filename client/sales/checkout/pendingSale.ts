import { create } from "zustand";
import { KEY_PREFIX } from "../../core/api/idempotency";
import { KeptKey } from "../../core/api/keptKey";
import { addSnapshotPart } from "../../core/frame/cartPersistence";
import { readList, readRecord, readText } from "../../core/records/read";
import { newPaymentEntry, type PaymentEntry } from "../../core/records/payment";
import { useWorkStore } from "../../core/state/work";

/** The sale's idempotency key, kept while the same sale is retried. */
export const saleKey = new KeptKey(KEY_PREFIX.sale, { session: "keepOnReauth" });

/** What the cashier had entered when the sale under the pending key was sent. */
export interface SentForm {
  key: string;
  rows: PaymentEntry[];
  dueDate: string;
  note: string;
  staffNote: string;
  /** Taken into the offline queue, never posted: the shop cannot hold it under this key. */
  queuedOffline?: boolean;
}

interface PendingSaleState {
  sent: SentForm | null;
  /** `sent` came from disk: the next opened form shows it, so a retry sends the same sale. */
  restored: boolean;
}

export const usePendingSale = create<PendingSaleState>()(() => ({ sent: null, restored: false }));

export function rememberSentForm(sent: SentForm): void {
  usePendingSale.setState({ sent, restored: false });
}

/** Whether the sale under `key` went out to the shop (whose answer may never have come). */
export function wentOut(key: string): boolean {
  const { sent } = usePendingSale.getState();
  return sent !== null && sent.key === key && sent.queuedOffline !== true;
}

/**
 * Whether the sale under `key` was taken into the offline queue: a cart restored
 * before its reset goes back there, never to the shop under the same key.
 */
export function takenOffline(key: string): boolean {
  const { sent } = usePendingSale.getState();
  return sent !== null && sent.key === key && sent.queuedOffline === true;
}

/** The rows to reopen the form with after a restart, while their key is still pending. */
export function restoredForm(): SentForm | null {
  const { sent, restored } = usePendingSale.getState();
  return restored && sent && sent.key === saleKey.pending ? sent : null;
}

function decodeRow(value: unknown): PaymentEntry {
  const row = readRecord(value);
  const attachment = readRecord(row.attachment);
  const amount = Number(row.amount);
  return {
    ...newPaymentEntry(readText(row.method) || "CASH", Number.isFinite(amount) ? amount : 0),
    note: readText(row.note),
    attachment:
      readText(attachment.dataBase64) !== ""
        ? {
            name: readText(attachment.name),
            mime: readText(attachment.mime),
            dataBase64: readText(attachment.dataBase64),
          }
        : null,
    mutationSender: readText(row.mutationSender),
    mutationDate: readText(row.mutationDate),
    mutationToken: readText(row.mutationToken),
    mutationBypass: row.mutationBypass === true,
    mutationBypassReason: readText(row.mutationBypassReason),
  };
}

function decodeSent(value: unknown, key: string): SentForm | null {
  const record = readRecord(value);
  const rows = readList(record.rows, decodeRow);
  if (rows.length === 0) return null;
  return {
    key,
    rows,
    dueDate: readText(record.dueDate),
    note: readText(record.note),
    staffNote: readText(record.staffNote),
    ...(record.queuedOffline === true ? { queuedOffline: true } : {}),
  };
}

/**
 * A sale sent but not answered lives with the shop's cart snapshot: its key and
 * fingerprint, and the form it was sent from. After a crash the restored cart is
 * retried under the same key, so the backend answers the stored sale instead of
 * storing it again. It goes when the sale is answered as stored.
 */
export const PENDING_SALE_PART = "pendingSale";

addSnapshotPart(PENDING_SALE_PART, {
  read() {
    const record = saleKey.record;
    if (!record) return undefined;
    const { sent } = usePendingSale.getState();
    return sent && sent.key === record.key
      ? {
          ...record,
          rows: sent.rows,
          dueDate: sent.dueDate,
          note: sent.note,
          staffNote: sent.staffNote,
          ...(sent.queuedOffline ? { queuedOffline: true } : {}),
        }
      : record;
  },
  restore(value) {
    saleKey.adopt(value);
    const key = saleKey.pending;
    const sent = key === "" ? null : decodeSent(value, key);
    usePendingSale.setState({ sent, restored: sent !== null });
    // The notes are part of the sent sale; without them the retry would differ.
    if (sent) useWorkStore.getState().setNotes(sent.note, sent.staffNote);
  },
  subscribe(changed) {
    const stopKey = saleKey.subscribe(changed);
    const stopSent = usePendingSale.subscribe((state, previous) => {
      if (state.sent !== previous.sent) changed();
    });
    return () => {
      stopKey();
      stopSent();
    };
  },
});
