import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { withTimeout } from "./withTimeout";

describe("withTimeout", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("fails with the message when time is up and ignores the late result", async () => {
    let finish: (value: string) => void = () => {};
    const slow = new Promise<string>((resolve) => (finish = resolve));
    const bounded = withTimeout(slow, 100, "Terlambat.");
    const outcome = bounded.then(
      (value) => ({ value }),
      (error: Error) => ({ error: error.message }),
    );
    await vi.advanceTimersByTimeAsync(100);
    finish("late");
    await vi.advanceTimersByTimeAsync(10);
    expect(await outcome).toEqual({ error: "Terlambat." });
  });

  it("settles as the operation does within the time", async () => {
    await expect(withTimeout(Promise.resolve(7), 100, "x")).resolves.toBe(7);
    await expect(withTimeout(Promise.reject(new Error("rusak")), 100, "x")).rejects.toThrow(
      "rusak",
    );
    // A host failure arrives as plain text and keeps its words.
    await expect(withTimeout(Promise.reject("printer mati"), 100, "x")).rejects.toThrow(
      "printer mati",
    );
  });
});
