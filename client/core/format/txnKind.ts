import { readText } from "../records/read";

// Transaction kinds of a line: ordinary stock products have none (or "stock");
// nominal kinds are priced by amount plus fee and admin; no kind other than
// "stock" is ever compared with stock.

export const NOMINAL_KINDS: readonly string[] = [
  "tarik_tunai",
  "transfer_tunai",
  "topup",
  "digital",
];

const KIND_LABELS: Readonly<Record<string, string>> = {
  stock: "Produk Stok",
  tarik_tunai: "Tarik Tunai",
  transfer_tunai: "Transfer Tunai",
  topup: "Top Up",
  tambah_stok_apk: "Top Up",
  digital: "Produk Digital",
  produk_digital: "Produk Digital",
  semi_digital: "Semi Digital",
};

/** A kind as text, or anything carrying one in `txn_kind` (a cart line, a product). */
export type KindSource = string | { txn_kind?: unknown } | null | undefined;

/** The kind trimmed, without a leading "txn:"; "" for an ordinary product. */
export function txnKind(source: KindSource): string {
  const value = typeof source === "object" && source !== null ? source.txn_kind : source;
  const kind = readText(value).trim();
  return kind.startsWith("txn:") ? kind.slice(4).trim() : kind;
}

export function isNominalKind(source: KindSource): boolean {
  return NOMINAL_KINDS.includes(txnKind(source));
}

/** Set and not "stock": such lines are never compared with stock. */
export function isNonStockKind(source: KindSource): boolean {
  const kind = txnKind(source);
  return kind !== "" && kind !== "stock";
}

/** The kind's label; an unknown kind with "_" as blanks, "-" for none. */
export function txnKindLabel(source: KindSource): string {
  const kind = txnKind(source);
  if (kind === "") return "-";
  return Object.hasOwn(KIND_LABELS, kind) ? KIND_LABELS[kind] : kind.replace(/_/g, " ");
}
