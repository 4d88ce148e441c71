import { afterEach, describe, expect, it } from "vitest";
import { markReceipt } from "../../../receipts/image/marks";
import { markPick } from "./marks";

describe("the marks of a day's sales", () => {
  afterEach(() => performance.clearMarks());

  // The page's timeline lives as long as the page: a mark added per sale is never freed.
  it.each([
    ["a pick", () => markPick("ruvel-line-added"), "ruvel-line-added"],
    ["a receipt", () => markReceipt("ruvel-receipt-sent"), "ruvel-receipt-sent"],
  ])("%s keeps one mark of each name however often it runs", (_, mark, name) => {
    for (let sale = 0; sale < 200; sale += 1) mark();
    expect(performance.getEntriesByName(name, "mark")).toHaveLength(1);
  });
});
