import { afterEach, describe, expect, it } from "vitest";
import { markLatest } from "./latestMark";

const marksNamed = (name: string) => performance.getEntriesByName(name, "mark");

describe("markLatest", () => {
  afterEach(() => performance.clearMarks());

  it("replaces the mark of its name with a later one and leaves other names alone", () => {
    markLatest("ruvel-a");
    const first = marksNamed("ruvel-a")[0].startTime;
    markLatest("ruvel-b");
    markLatest("ruvel-a");
    expect(marksNamed("ruvel-a")).toHaveLength(1);
    expect(marksNamed("ruvel-a")[0].startTime).toBeGreaterThanOrEqual(first);
    expect(marksNamed("ruvel-b")).toHaveLength(1);
  });
});
