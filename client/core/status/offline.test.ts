// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import { useChromeStore } from "../state/chrome";
import type { ConnectionStatus } from "./connection";
import { checkOften, requestUnanswered, useOfflineStore } from "./offline";

beforeEach(() => {
  localStorage.clear();
  useOfflineStore.setState({ modeOn: false, waiting: 0, failed: 0 });
  useChromeStore.setState({ status: "online" });
});

describe("a request without an answer", () => {
  it("takes the till offline with the mode on", () => {
    useOfflineStore.getState().setMode(true);
    requestUnanswered();
    expect(useChromeStore.getState().status).toBe("offline");
  });

  it("changes nothing with the mode off", () => {
    requestUnanswered();
    expect(useChromeStore.getState().status).toBe("online");
  });
});

describe("asking the server sooner than the poll", () => {
  it.each<[string, ConnectionStatus, boolean, number, boolean]>([
    ["offline, mode on", "offline", true, 0, true],
    ["offline, mode off, nothing waits", "offline", false, 0, false],
    ["offline, mode off, sales still wait", "offline", false, 2, true],
    ["online, mode on", "online", true, 3, false],
    ["checking, mode on", "checking", true, 0, false],
  ])("%s", (_name, status, modeOn, waiting, often) => {
    useChromeStore.setState({ status });
    useOfflineStore.setState({ modeOn, waiting });
    expect(checkOften()).toBe(often);
  });
});
