import { describe, expect, it } from "vitest";
import type { PosConfig } from "../api";
import {
  defaultCustomerOf,
  reauthUserName,
  settleBiller,
  settleWarehouse,
  userKeyOf,
} from "./settle";

const warehouses = [
  { id: 1, name: "Gudang Utama", code: "GU" },
  { id: 2, name: "Toko Pasar Baru", code: "PB" },
  { id: 3, name: "Cabang", code: "CB" },
];
const billers = [
  { id: 1, name: "Ruvel Mart" },
  { id: 2, name: "Ruvel Mart Pasar Baru" },
];
const none = { warehouseId: "", billerId: "" };

describe("warehouse", () => {
  it.each([
    ["the user's own when listed", { warehouse_id: 2 }, { warehouseId: "3" }, 1, "2"],
    ["`warehouse` when no warehouse_id", { warehouse: "3" }, none, 1, "3"],
    ["remembered when the user's is not listed", { warehouse_id: 9 }, { warehouseId: "3" }, 1, "3"],
    ["default when neither is listed", { warehouse_id: 9 }, { warehouseId: "8" }, 2, "2"],
    ["first listed without a default", {}, none, undefined, "1"],
  ])("%s", (_, user, remembered, defaultWarehouse, expected) => {
    const config: PosConfig = { user, warehouses, default_warehouse: defaultWarehouse };
    expect(settleWarehouse(config, { billerId: "", ...remembered })).toBe(expected);
  });

  it("is empty when nothing is listed", () => {
    expect(settleWarehouse({ user: {} }, none)).toBe("");
  });
});

describe("biller", () => {
  it.each([
    ["the user's own", { biller_id: "2" }, none, {}, "2"],
    ["`biller` when no biller_id", { biller: 2 }, none, {}, "2"],
    ["remembered", { biller_id: 7 }, { billerId: "2" }, { default_biller: 1 }, "2"],
    ["default_biller", {}, none, { default_biller: 2, default_biller_id: 1 }, "2"],
    ["default_biller_id", {}, none, { default_biller_id: 2 }, "2"],
    ["first listed", {}, none, {}, "1"],
  ])("%s", (_, user, remembered, defaults, expected) => {
    const config: PosConfig = { user, billers, ...defaults };
    expect(settleBiller(config, { warehouseId: "", ...remembered })).toBe(expected);
  });
});

describe("default customer", () => {
  it.each([
    [
      "the configuration's default customer",
      { default_customer: { id: 5, name: "Umum", company: "-", phone: "08" } },
      { id: 5, name: "Umum", company: "-" },
    ],
    [
      "the settings' customer id with its name",
      { settings: { default_customer: "6", default_customer_name: "Walk-in" } },
      { id: "6", name: "Walk-in" },
    ],
    [
      "the settings' customer id, named Customer",
      { settings: { default_customer: 6 } },
      { id: 6, name: "Customer" },
    ],
    ["none", { default_customer: { name: "tanpa id" }, settings: {} }, null],
  ])("%s", (_, config, expected) => {
    expect(defaultCustomerOf(config as PosConfig)).toEqual(expected);
  });
});

describe("user names", () => {
  it("keys preferences by user name, else e-mail, else default", () => {
    expect(userKeyOf({ user: { username: "kasir", email: "k@x" } })).toBe("kasir");
    expect(userKeyOf({ user: { email: "k@x" } })).toBe("k@x");
    expect(userKeyOf({})).toBe("default");
  });

  it("re-authenticates with the remembered user name, else the configuration's", () => {
    const config = { user: { username: " kasir2 " } };
    expect(reauthUserName(" kasir ", config)).toBe("kasir");
    expect(reauthUserName("  ", config)).toBe("kasir2");
    expect(reauthUserName(null, null)).toBe("");
  });
});
