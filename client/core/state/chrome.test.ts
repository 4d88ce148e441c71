import { afterEach, describe, expect, it, vi } from "vitest";
import { isDarkAppearance } from "../theme/theme";
import { showToast, useChromeStore } from "./chrome";

afterEach(() => vi.useRealTimers());

describe("toast", () => {
  it("replaces the shown message and clears 3500 ms after the latest one", () => {
    vi.useFakeTimers();
    showToast("pertama");
    vi.advanceTimersByTime(3000);
    showToast("kedua");
    vi.advanceTimersByTime(3000);
    expect(useChromeStore.getState().toast.message).toBe("kedua");
    vi.advanceTimersByTime(500);
    expect(useChromeStore.getState().toast.message).toBe("");
  });

  it("closes at once", () => {
    showToast("pesan");
    useChromeStore.getState().clearToast();
    expect(useChromeStore.getState().toast.message).toBe("");
  });
});

describe("appearance", () => {
  it.each([
    ["light", true, false],
    ["dark", false, true],
    ["system", true, true],
    ["system", false, false],
  ] as const)("%s with a dark desktop %s is dark: %s", (preference, systemDark, dark) => {
    expect(isDarkAppearance(preference, systemDark)).toBe(dark);
  });
});
