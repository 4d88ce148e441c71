// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const emulator = "ESC/POS Emulator (127.0.0.1:9100)";

beforeEach(() => {
  localStorage.clear();
  vi.resetModules();
});
afterEach(() => {
  delete window.ruvelDemoStart;
});

// The chosen printer is read once, when the screen starts.
async function startingPrinter(): Promise<string> {
  const { usePrinterState } = await import("./printerState");
  return usePrinterState.getState().printer;
}

describe("printer of a new screen", () => {
  it.each([
    ["a fresh profile of the demo run gets the emulator", null, { printer: emulator }, emulator],
    ["a profile with its own printer keeps it", "dapur", { printer: emulator }, "dapur"],
    ["a profile that chose no printer keeps none", "", { printer: emulator }, ""],
    ["without demo values a fresh profile has no printer", null, undefined, ""],
  ])("%s", async (_name, stored, given, expected) => {
    if (stored !== null) localStorage.setItem("ruvel-printer", stored);
    window.ruvelDemoStart = given;
    expect(await startingPrinter()).toBe(expected);
  });
});
