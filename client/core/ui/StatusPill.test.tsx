// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useChromeStore } from "../state/chrome";
import type { ConnectionStatus } from "../status/connection";
import { useOfflineStore } from "../status/offline";
import { StatusPill } from "./StatusPill";

beforeEach(() => useOfflineStore.setState({ queueOpen: false }));
afterEach(cleanup);

describe("the status pill", () => {
  it.each<[string, ConnectionStatus, boolean, number, number, string, boolean]>([
    ["mode off, nothing queued: as always", "offline", false, 0, 0, "Offline", false],
    ["mode on, nothing queued", "online", true, 0, 0, "Online", true],
    ["sales wait while offline", "offline", true, 3, 0, "Offline · 3 antre", true],
    ["it counts down while delivering", "online", true, 1, 0, "Offline · 1 antre", true],
    ["only refused sales left", "online", true, 0, 2, "Online", true],
    ["sales wait with the mode turned off since", "online", false, 2, 0, "Offline · 2 antre", true],
  ])("%s", (_name, status, modeOn, waiting, failed, word, opensQueue) => {
    useChromeStore.setState({ status });
    useOfflineStore.setState({ modeOn, waiting, failed });
    render(<StatusPill />);
    const pill = screen.getByTestId("status-pill");
    expect(pill.textContent).toBe(word);
    expect(pill.tagName).toBe(opensQueue ? "BUTTON" : "SPAN");
    fireEvent.click(pill);
    expect(useOfflineStore.getState().queueOpen).toBe(opensQueue);
  });
});
