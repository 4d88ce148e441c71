// A round trip of real operations against a running backend: sign-in,
// configuration, product search and detail, cart correction, the register
// (opened when closed), and one sale submitted twice with the same idempotency key. Used by the integration
// tests, which supply the bridge (the real host or a stand-in).
import { requestSignIn } from "../api/auth";
import { getPosConfig, type PosConfig } from "../api/config";
import { fieldText } from "../api/encodings";
import { asRecord, type Answer } from "../api/envelope";
import { KEY_PREFIX, makeIdempotencyKey } from "../api/idempotency";
import { correctCart, getDesktopProducts, getProductDetail, searchProducts } from "../api/products";
import { getRegisterSummary, openRegister } from "../api/register";
import { saleIdOf, submitSale, type SaleLine } from "../api/sales";
import type { Session } from "../api/session";

export interface ScenarioReport {
  session: Session;
  config: PosConfig;
  warehouseId: string;
  product: Answer;
  searchHits: Answer[];
  correction: Answer[];
  firstSale: Answer;
  replayedSale: Answer;
  saleId: unknown;
  replayedSaleId: unknown;
}

function firstGiven(...values: unknown[]): string {
  for (const value of values) {
    const text = fieldText(value);
    if (text !== "") return text;
  }
  return "";
}

export async function runBackendScenario(
  host: string,
  username: string,
  password: string,
): Promise<ScenarioReport> {
  const session = await requestSignIn(
    host,
    username,
    password,
    `ruvel-pos-desktop-${crypto.randomUUID()}`,
  );
  const config = await getPosConfig(session);
  const user = asRecord(config.user);
  const warehouseId = firstGiven(user.warehouse_id, user.warehouse, config.default_warehouse);
  const billerId = firstGiven(user.biller_id, user.biller, config.default_biller);
  const customerId = firstGiven(
    asRecord(config.default_customer).id,
    asRecord(config.settings).default_customer,
  );

  const catalogue = await getDesktopProducts(session, warehouseId);
  if (catalogue.length === 0) throw new Error("the backend lists no products");
  const listed = asRecord(catalogue[0]);
  const code = firstGiven(listed.code, listed.product_code, listed.name);
  const searchHits = await searchProducts(session, code, warehouseId, customerId);
  const product = await getProductDetail(session, listed.id as string, warehouseId, customerId);
  const correction = await correctCart(session, [listed.id as string], warehouseId);

  const register = await getRegisterSummary(session);
  if (register.has_open_register !== true) {
    const opened = await openRegister(session, 100000, "");
    if (opened.success === false) throw new Error(fieldText(opened.message) || "register refused");
  }

  const price = Number(firstGiven(product.unit_price, product.price, 0));
  const line: SaleLine = {
    product_id: product.id ?? listed.id,
    product_code: firstGiven(product.product_code, product.code),
    product_name: firstGiven(product.name, product.product_name),
    product_type: "standard",
    txn_kind: "",
    option_id: null,
    quantity: 1,
    unit_quantity: 1,
    unit_price: price,
    net_unit_price: price,
    real_unit_price: price,
    fee: 0,
    admin: 0,
    cost_price: 0,
    tax_rate_id: null,
    discount: 0,
    item_discount: 0,
    item_tax: 0,
    subtotal: price,
    serial_no: "",
    expired_product: "",
    konversi: 1,
    product_unit_id: product.product_unit_id ?? null,
    product_unit_code: firstGiven(product.product_unit_code, product.unit_code, product.unit),
    available_units: [],
  };
  const sale = {
    customerId,
    warehouseId,
    billerId,
    products: [line],
    payments: [{ paid_by: "CASH", amount: price, payment_note: "", balance_amount: 0 }],
    idempotencyKey: makeIdempotencyKey(KEY_PREFIX.sale),
  };
  const firstSale = await submitSale(session, sale);
  const replayedSale = await submitSale(session, sale);
  return {
    session,
    config,
    warehouseId,
    product,
    searchHits,
    correction,
    firstSale,
    replayedSale,
    saleId: saleIdOf(firstSale),
    replayedSaleId: saleIdOf(replayedSale),
  };
}
