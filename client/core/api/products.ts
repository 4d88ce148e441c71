import { callApi } from "./callApi";
import { formEncode, optionalFields, percentEncode, withQuery, type Id } from "./encodings";
import { asRecord, isRecord, listOrEmpty, type Answer } from "./envelope";
import { KEY_PREFIX, makeIdempotencyKey } from "./idempotency";
import { formRequest, jsonRequest } from "./requests";
import type { Session } from "./session";
import { PRODUCT_DETAIL_NOT_FOUND } from "./texts";
import { answerText } from "./failure";

/** A product row as the backend sends it; the screens read its members. */
export type ProductRecord = Answer;

type OptionalId = Id | null | undefined;

export async function searchProducts(
  session: Session,
  term: string,
  warehouseId?: OptionalId,
  customerId?: OptionalId,
): Promise<ProductRecord[]> {
  const query = formEncode([
    ["term", term],
    ["catg", "0"],
    ["limit", "10"],
    ...optionalFields([
      ["warehouse_id", warehouseId],
      ["customer_id", customerId],
    ]),
  ]);
  return listOrEmpty<ProductRecord>(
    await callApi(session, withQuery("/go-api/pos/products", query)),
  );
}

/** The answer must be the bare list itself; anything else (an envelope too) is an empty list. */
export async function getDesktopProducts(
  session: Session,
  warehouseId: Id,
): Promise<ProductRecord[]> {
  const query = percentEncode([["warehouse_id", warehouseId]]);
  return listOrEmpty<ProductRecord>(
    await callApi(session, withQuery("/go-api/pos/desktop/products", query)),
  );
}

/** Returns the answer; `success` = false or `status` = "error" is a refusal. */
export async function setProductFeatured(
  session: Session,
  productId: Id,
  featured: boolean,
): Promise<Answer> {
  const key = makeIdempotencyKey(KEY_PREFIX.productFeatured, productId, String(featured));
  const path = `/go-api/pos/desktop/products/${encodeURIComponent(String(productId))}/featured`;
  const options = formRequest("PATCH", [["featured", featured ? "1" : "0"]], key);
  return asRecord(await callApi(session, path, options));
}

export async function getProductDetail(
  session: Session,
  productId: Id,
  warehouseId?: OptionalId,
  customerId?: OptionalId,
): Promise<ProductRecord> {
  const query = formEncode([
    ["product_id", productId],
    ["include_history", "0"],
    ...optionalFields([
      ["warehouse_id", warehouseId],
      ["customer_id", customerId],
    ]),
  ]);
  const answer = asRecord(await callApi(session, withQuery("/go-api/pos/product-detail", query)));
  if (answer.status !== "success" || !isRecord(answer.item)) {
    throw new Error(answerText({ message: answer.message }) ?? PRODUCT_DETAIL_NOT_FOUND);
  }
  return answer.item;
}

/** The customer's last prices; without a customer nothing is asked. */
export async function getProductLastPrices(
  session: Session,
  productId: Id,
  customerId?: OptionalId,
): Promise<Answer[]> {
  if (customerId === undefined || customerId === null || customerId === "") return [];
  const query = formEncode([
    ["product_id", productId],
    ["customer_id", customerId],
  ]);
  const answer = asRecord(
    await callApi(session, withQuery("/go-api/pos/product-last-prices", query)),
  );
  return answer.status === "success" ? listOrEmpty<Answer>(answer.last_prices) : [];
}

/** Fresh stock and cost for the given products, in the given order. */
export async function correctCart(
  session: Session,
  productIds: Id[],
  warehouseId?: OptionalId,
): Promise<Answer[]> {
  if (productIds.length === 0) return [];
  const body = {
    warehouse_id: warehouseId === undefined || warehouseId === "" ? null : warehouseId,
    items: productIds.map((id) => ({ product_id: id })),
  };
  const answer = asRecord(
    await callApi(session, "/go-api/pos/cart-correction", jsonRequest("POST", body)),
  );
  return answer.status === "success" ? listOrEmpty<Answer>(answer.items) : [];
}
