import { afterEach, describe, expect, it } from "vitest";
import { runSessionResets, type SessionResetKind } from "../frame/sessionReset";
import { KeptKey, type SessionRule } from "./keptKey";

const UUID = "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}";
const stops: Array<() => void> = [];

function follow(key: KeptKey): KeptKey {
  stops.push(key.followSession());
  return key;
}

function reset(kind: SessionResetKind): void {
  runSessionResets({ kind, previousShop: "toko.id", shop: kind === "signOut" ? "" : "toko.id" });
}

afterEach(() => {
  for (const stop of stops.splice(0)) stop();
});

describe("kept idempotency key", () => {
  it("keeps the key for an unchanged payload and makes a new one for a change or after a drop", () => {
    const kept = new KeptKey("desktop-expense-", { session: "keepOnReauth" });
    const first = kept.keyFor({ amount: 5000, note: "Parkir" });
    expect(first).toMatch(new RegExp(`^desktop-expense-${UUID}$`));
    expect(kept.keyFor({ amount: 5000, note: "Parkir" })).toBe(first);
    const changed = kept.keyFor({ amount: 6000, note: "Parkir" });
    expect(changed).not.toBe(first);
    // Back to the first payload is a new write, not the first one again.
    expect(kept.keyFor({ amount: 5000, note: "Parkir" })).not.toBe(first);
    const beforeDrop = kept.pending;
    kept.drop();
    expect(kept.pending).toBe("");
    expect(kept.keyFor({ amount: 5000, note: "Parkir" })).not.toBe(beforeDrop);
  });

  it("puts the identifying parts between prefix and UUID", () => {
    const kept = new KeptKey("desktop-customer-phone-", {
      session: "keepAcrossSessions",
      parts: [42],
    });
    expect(kept.keyFor("081234567890")).toMatch(new RegExp(`^desktop-customer-phone-42-${UUID}$`));
  });

  it.each<[SessionRule, SessionResetKind, boolean]>([
    ["keepOnReauth", "reauth", true],
    ["keepOnReauth", "newSignIn", false],
    ["keepOnReauth", "shopChange", false],
    ["keepOnReauth", "signOut", false],
    ["keepAcrossSessions", "reauth", true],
    ["keepAcrossSessions", "newSignIn", true],
    ["keepAcrossSessions", "shopChange", true],
    ["keepAcrossSessions", "signOut", true],
  ])("with %s, a %s keeps the key: %s", (session, kind, keeps) => {
    const kept = follow(new KeptKey("desktop-hold-", { session }));
    const first = kept.keyFor({ cart: [1, 2] });
    reset(kind);
    expect(kept.keyFor({ cart: [1, 2] }) === first).toBe(keeps);
  });

  it("no longer follows the session once stopped", () => {
    const kept = new KeptKey("desktop-hold-", { session: "keepOnReauth" });
    const stop = kept.followSession();
    const first = kept.keyFor("x");
    stop();
    reset("shopChange");
    expect(kept.keyFor("x")).toBe(first);
  });

  it.each([
    ["another kind's key", { key: "desktop-hold-1", fingerprint: "f" }, ""],
    ["a record without fingerprint", { key: "desktop-sale-1", fingerprint: "" }, ""],
    ["no record at all", "desktop-sale-1", ""],
    ["a record of this kind", { key: "desktop-sale-1", fingerprint: "f" }, "desktop-sale-1"],
  ])("adopting %s leaves %j pending", (_name, stored, pending) => {
    const kept = new KeptKey("desktop-sale-", { session: "keepOnReauth" });
    kept.keyFor("earlier sale");
    kept.adopt(stored);
    expect(kept.pending).toBe(pending);
  });

  it("hands an adopted key to the same payload and tells its listeners", () => {
    const source = new KeptKey("desktop-sale-", { session: "keepOnReauth" });
    const key = source.keyFor({ total: 25000 });
    const restored = new KeptKey("desktop-sale-", { session: "keepOnReauth" });
    const seen: string[] = [];
    restored.subscribe(() => seen.push(restored.pending));
    restored.adopt(source.record);
    expect(restored.keyFor({ total: 25000 })).toBe(key);
    restored.drop();
    expect(seen).toEqual([key, ""]);
  });

  it("books a write whose answer was lost once, across a re-authentication", async () => {
    // A backend that stores by key and, the first time, loses its answer.
    const booked = new Map<string, number>();
    let loseAnswer = true;
    async function book(amount: number, key: string): Promise<string> {
      if (!booked.has(key)) booked.set(key, amount);
      if (loseAnswer) {
        loseAnswer = false;
        throw "Koneksi API gagal: timeout";
      }
      return key;
    }
    const kept = follow(new KeptKey("desktop-register-add-cash-", { session: "keepOnReauth" }));
    await expect(book(50000, kept.keyFor({ amount: 50000 }))).rejects.toMatch(/Koneksi/);
    reset("reauth");
    await book(50000, kept.keyFor({ amount: 50000 }));
    kept.drop();
    expect([...booked.values()]).toEqual([50000]);
    await book(50000, kept.keyFor({ amount: 50000 }));
    expect([...booked.values()]).toEqual([50000, 50000]);
  });
});
