import { isRecord } from "../api/envelope";
import { productDisplayName } from "../format/productName";
import { decodeUnitEntries, type UnitEntry } from "./product";
import {
  overlay,
  readBoolean,
  readId,
  readIdIfPresent,
  readList,
  readNumber,
  readOptionalNumber,
  readOptionalText,
  readText,
  type Id,
} from "./read";

/**
 * One line of the cart. Built from a product row and its detail, whose members
 * all ride along; the members below are the ones the cart sets and reads.
 */
export interface CartLine {
  /** The line's key within the cart; never changes while the line lives. */
  cartId: string;
  /** Product id, compared as text. */
  id: Id;
  displayName: string;
  /** Quantity in the chosen unit; the nominal amount for nominal kinds. */
  qty: number;
  /** Only while the line editor is open: the quantity exactly as typed. */
  qtyInput?: string;
  /** Display name of the chosen unit. */
  unit: string;
  unitId?: Id | null;
  /** Base units in one chosen unit; never 0. */
  konversi: number;
  salePrice: number;
  /** Per chosen unit, as an amount. */
  discount: number;
  fee: number;
  admin: number;
  /** Tax for the whole line as delivered; absent means 0. */
  item_tax?: number;
  serialNo: string;
  /** YYYY-MM-DD or "". */
  expiredProduct: string;
  available_units: UnitEntry[];
  /** In base units; absent (or null) means unknown, never compared. */
  available_stock?: number | null;
  cost_price: number;
  avg_hpp: number;
  /** The stock check reported the product as not found. */
  correctionMissing?: boolean;
  txn_kind?: string;
  product_type?: string;
  option_id?: Id | null;
  tax_rate_id?: Id | null;
  product_code?: string;
  code?: string;
  product_unit_id?: Id | null;
  product_unit_code?: string;
  unit_code?: string;
  [member: string]: unknown;
}

let lastCartIdTime = 0;

/**
 * "<product id>-<milliseconds>" for a new line. The milliseconds never repeat
 * within the process (two lines made in the same millisecond get the next one),
 * so keys stay unique even for the same product added twice in a burst.
 */
export function newCartId(productId: unknown): string {
  lastCartIdTime = Math.max(Date.now(), lastCartIdTime + 1);
  return `${readText(productId)}-${lastCartIdTime}`;
}

/**
 * A stored or otherwise untrusted cart line, or null when it names no product.
 * A missing key gets a fresh one; the editor's typed quantity is dropped, since
 * no editor is open for a line that was just read.
 */
export function decodeCartLine(value: unknown): CartLine | null {
  if (!isRecord(value)) return null;
  const id = readId(value.id);
  if (id === null) return null;
  const konversi = readNumber(value.konversi, 1);
  return overlay<CartLine>(value, {
    cartId: readText(value.cartId).trim() || newCartId(id),
    id,
    displayName: readText(value.displayName).trim() || productDisplayName(value),
    qty: readNumber(value.qty, 1),
    qtyInput: undefined,
    unit: readText(value.unit).trim() || "pcs",
    unitId: readIdIfPresent(value, "unitId"),
    konversi: konversi === 0 ? 1 : konversi,
    salePrice: readNumber(value.salePrice),
    discount: readNumber(value.discount),
    fee: readNumber(value.fee),
    admin: readNumber(value.admin),
    item_tax: readOptionalNumber(value.item_tax),
    serialNo: readText(value.serialNo),
    expiredProduct: readText(value.expiredProduct),
    available_units: decodeUnitEntries(value.available_units),
    available_stock: readOptionalNumber(value.available_stock),
    cost_price: readNumber(value.cost_price),
    avg_hpp: readNumber(value.avg_hpp),
    correctionMissing:
      "correctionMissing" in value ? readBoolean(value.correctionMissing) : undefined,
    txn_kind: readOptionalText(value.txn_kind),
    product_type: readOptionalText(value.product_type),
    option_id: readIdIfPresent(value, "option_id"),
    tax_rate_id: readIdIfPresent(value, "tax_rate_id"),
    product_code: readOptionalText(value.product_code),
    code: readOptionalText(value.code),
    product_unit_id: readIdIfPresent(value, "product_unit_id"),
    product_unit_code: readOptionalText(value.product_unit_code),
    unit_code: readOptionalText(value.unit_code),
  });
}

/**
 * The lines with every `cartId` distinct: a repeated key (an open order can hold
 * one product in one unit twice) gets "-2", "-3", … on its later lines.
 */
export function withUniqueCartIds(lines: CartLine[]): CartLine[] {
  const taken = new Set(lines.map((line) => line.cartId));
  const seen = new Set<string>();
  return lines.map((line) => {
    if (!seen.has(line.cartId)) {
      seen.add(line.cartId);
      return line;
    }
    let suffix = 2;
    while (taken.has(`${line.cartId}-${suffix}`)) suffix += 1;
    const cartId = `${line.cartId}-${suffix}`;
    taken.add(cartId);
    seen.add(cartId);
    return { ...line, cartId };
  });
}

/** A list of untrusted lines: malformed ones dropped, keys present and distinct. */
export function decodeCartLines(value: unknown): CartLine[] {
  return withUniqueCartIds(readList(value, decodeCartLine));
}
