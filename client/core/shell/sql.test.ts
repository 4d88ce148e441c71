// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useChromeStore } from "../state/chrome";
import { installFakeDesktop, type FakeDesktop } from "../testing/fakeDesktop";
import { DATABASE, loadDatabase, recoveredDatabaseMessage } from "./sql";

let host: FakeDesktop;
beforeEach(() => {
  host = installFakeDesktop();
  host.handle("sql:load", ({ db }) => db);
  host.handle("sql:select", () => [{ n: 1 }]);
  useChromeStore.setState({ toast: { message: "", id: 0 } });
});
afterEach(() => host.remove());

describe("loadDatabase", () => {
  it.each([
    ["a damaged file was moved aside", "ruvel-pos.db.damaged-20261214-080000", true],
    ["the file was sound", null, false],
    ["an older host without the question", "no-handler", false],
  ])("tells the cashier only when %s, and the database works", async (_, answer, told) => {
    if (answer !== "no-handler") host.handle("sql:recovered", () => answer);
    const db = await loadDatabase();
    expect(await db.select("SELECT 1 AS n")).toEqual([{ n: 1 }]);
    expect(useChromeStore.getState().toast.message).toBe(
      told ? recoveredDatabaseMessage(String(answer)) : "",
    );
    if (told) expect(host.commands("sql:recovered")).toEqual([{ db: DATABASE }]);
  });
});
