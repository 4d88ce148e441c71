import { beforeEach, describe, expect, it, vi } from "vitest";
import {
  cachedDetails,
  forgetCachedDetails,
  loadCachedDetails,
  rememberDetail,
  type DetailStore,
} from "./detailCache";

function memoryStore(stored: Record<string, unknown>[] = []) {
  const store: DetailStore = {
    load: vi.fn(async () => stored),
    save: vi.fn(async () => undefined),
  };
  return store;
}

beforeEach(() => forgetCachedDetails());

describe("the kept product details", () => {
  it("keeps a fetched detail per shop and warehouse, and stores it under the host key", () => {
    const store = memoryStore();
    rememberDetail("https://Toko.id/", "1", { id: 11, name: "Indomie" }, store);
    rememberDetail("https://toko.id", "1", { name: "no id" }, store);
    expect(cachedDetails("https://toko.id", "1").get("11")).toEqual({ id: 11, name: "Indomie" });
    expect(cachedDetails("https://toko.id", "2").size).toBe(0);
    expect(store.save).toHaveBeenCalledExactlyOnceWith("https://toko.id", "1", "11", {
      id: 11,
      name: "Indomie",
    });
  });

  it("reads the stored ones once; a detail fetched meanwhile is newer and stays", async () => {
    const store = memoryStore([
      { id: 11, name: "old" },
      { id: 12, name: "Sedaap" },
    ]);
    rememberDetail("https://toko.id", "1", { id: 11, name: "new" }, store);
    await loadCachedDetails("https://toko.id", "1", store);
    await loadCachedDetails("https://toko.id", "1", store);
    const kept = cachedDetails("https://toko.id", "1");
    expect([kept.get("11")?.name, kept.get("12")?.name]).toEqual(["new", "Sedaap"]);
    expect(store.load).toHaveBeenCalledOnce();
  });

  it("a failed read is tried again, and a failed write costs nothing else", async () => {
    const store = memoryStore([{ id: 12 }]);
    store.load = vi
      .fn()
      .mockRejectedValueOnce(new Error("locked"))
      .mockResolvedValue([{ id: 12 }]);
    store.save = vi.fn(() => Promise.reject(new Error("disk full")));
    await loadCachedDetails("https://toko.id", "1", store);
    await loadCachedDetails("https://toko.id", "1", store);
    rememberDetail("https://toko.id", "1", { id: 11 }, store);
    expect([...cachedDetails("https://toko.id", "1").keys()].sort()).toEqual(["11", "12"]);
  });
});
