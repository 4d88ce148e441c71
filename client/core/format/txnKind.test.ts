import { describe, expect, it } from "vitest";
import { isNominalKind, isNonStockKind, txnKind, txnKindLabel } from "./txnKind";

describe("transaction kinds", () => {
  it.each([
    // kind as sent, kind, nominal, non-stock, label
    [undefined, "", false, false, "-"],
    ["", "", false, false, "-"],
    ["stock", "stock", false, false, "Produk Stok"],
    [" txn:topup ", "topup", true, true, "Top Up"],
    ["tarik_tunai", "tarik_tunai", true, true, "Tarik Tunai"],
    ["transfer_tunai", "transfer_tunai", true, true, "Transfer Tunai"],
    ["digital", "digital", true, true, "Produk Digital"],
    ["produk_digital", "produk_digital", false, true, "Produk Digital"],
    ["semi_digital", "semi_digital", false, true, "Semi Digital"],
    ["tambah_stok_apk", "tambah_stok_apk", false, true, "Top Up"],
    ["voucher_game_online", "voucher_game_online", false, true, "voucher game online"],
    [42, "42", false, true, "42"],
    [{}, "", false, false, "-"],
  ])("%j", (sent, kind, nominal, nonStock, label) => {
    const line = { txn_kind: sent };
    expect(txnKind(line)).toBe(kind);
    expect(isNominalKind(line)).toBe(nominal);
    expect(isNonStockKind(line)).toBe(nonStock);
    expect(txnKindLabel(line)).toBe(label);
  });

  it("takes the kind itself as well as a line", () => {
    expect(isNominalKind("txn:digital")).toBe(true);
    expect(txnKindLabel("transfer_tunai")).toBe("Transfer Tunai");
    expect(txnKind(null)).toBe("");
  });
});
