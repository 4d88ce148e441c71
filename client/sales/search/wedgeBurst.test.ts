import { describe, expect, it } from "vitest";
import { wedgeBurst } from "./wedgeBurst";

describe("wedgeBurst", () => {
  it.each([
    ["four changes 5 ms apart", [0, 5, 10, 15], true],
    ["three changes are too few", [0, 5, 10], false],
    ["30 ms apart still counts", [0, 30, 60, 90], true],
    ["a person typing 60 ms apart", [0, 60, 120, 180, 240], false],
    ["a pause restarts the run", [0, 5, 10, 15, 80, 85], false],
    ["a paste is one change", [0], false],
  ])("%s", (_case, times, scanning) => {
    let at = 0;
    const burst = wedgeBurst(() => at);
    let last = false;
    for (const time of times) {
      at = time;
      last = burst.change();
    }
    expect(last).toBe(scanning);
  });
});
