import { decodeCartLine, type CartLine } from "../../../core/records/cartLine";

let serial = 0;

/** A cart line for tests: a plain stock product, one piece at 10 000, unless told otherwise. */
export function testLine(fields: Record<string, unknown> = {}): CartLine {
  serial += 1;
  const line = decodeCartLine({
    id: 1,
    cartId: `test-${serial}`,
    displayName: "Indomie Goreng",
    qty: 1,
    unit: "pcs",
    unitId: 1,
    konversi: 1,
    salePrice: 10000,
    discount: 0,
    fee: 0,
    admin: 0,
    serialNo: "",
    expiredProduct: "",
    available_units: [],
    cost_price: 0,
    avg_hpp: 0,
    ...fields,
  });
  if (!line) throw new Error("test line without an id");
  return line;
}
