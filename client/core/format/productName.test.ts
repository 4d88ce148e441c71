import { describe, expect, it } from "vitest";
import { productDisplayName } from "./productName";

describe("productDisplayName", () => {
  it.each([
    [{ id: 7, name: "Gula 1kg", product_name: "Gula", code: "GL1" }, "Gula 1kg"],
    [{ id: 7, name: "  ", product_name: "Gula", code: "GL1" }, "Gula"],
    [{ id: 7, name: null, code: "GL1", product_code: "X" }, "GL1"],
    [{ id: 7, code: 8991234, product_code: "X" }, "8991234"],
    [{ id: 7, product_code: "GL-01" }, "GL-01"],
    [{ id: "12", name: ["not", "text"] }, "Produk 12"],
    [{}, "Produk"],
    [null, "Produk"],
  ])("%j → %j", (product, name) => {
    expect(productDisplayName(product)).toBe(name);
  });
});
