// "desktop-…" prefix, identifying parts and a fresh UUID, joined by "-".
// A key is made once per operation call; the token-expired resend reuses it.
export function makeIdempotencyKey(prefix: string, ...parts: Array<string | number>): string {
  const middle = parts.map((part) => `${part}-`).join("");
  return `${prefix}${middle}${crypto.randomUUID()}`;
}

export const KEY_PREFIX = {
  customer: "desktop-customer-",
  productFeatured: "desktop-product-featured-",
  expense: "desktop-expense-",
  salePayment: "desktop-sale-payment-",
  customerPhone: "desktop-customer-phone-",
  sale: "desktop-sale-",
  hold: "desktop-hold-",
  openOrderDelete: "desktop-open-order-delete-",
  registerOpen: "desktop-register-open-",
  registerAddCash: "desktop-register-add-cash-",
  registerClose: "desktop-register-close-",
} as const;
