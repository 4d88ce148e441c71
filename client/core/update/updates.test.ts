import { describe, expect, it, vi } from "vitest";
import type { HostUpdate } from "../shell/updater";
import { DEB_UPDATE_MESSAGE, UPDATE_NOT_AVAILABLE } from "../texts";
import { createUpdater, progressPercent, type UpdaterDeps } from "./updates";

const found: HostUpdate = {
  currentVersion: "0.1.21",
  version: "0.1.22",
  date: "2026-12-01",
  body: "Perbaikan",
};

function deps(overrides: Partial<UpdaterDeps> = {}) {
  let clock = 1_000_000;
  const d = {
    isHost: () => true,
    supported: async () => true,
    check: vi.fn(async () => found),
    install: vi.fn(async () => {}),
    restart: vi.fn(async () => {}),
    now: () => clock,
    ...overrides,
  };
  return { d, advance: (ms: number) => (clock += ms) };
}

describe("checkForUpdate", () => {
  it("offers the found update with a 20 s time-out", async () => {
    const { d } = deps();
    expect(await createUpdater(d).checkForUpdate(true)).toEqual({
      version: "0.1.22",
      currentVersion: "0.1.21",
      notes: "Perbaikan",
      date: "2026-12-01",
    });
    expect(d.check).toHaveBeenCalledWith(20_000);
  });

  it("reuses the last result for automatic checks within 60 s, never for manual ones", async () => {
    const { d, advance } = deps();
    const updater = createUpdater(d);
    await updater.checkForUpdate(false);
    advance(59_999);
    expect((await updater.checkForUpdate(false))?.version).toBe("0.1.22");
    expect(d.check).toHaveBeenCalledTimes(1);
    await updater.checkForUpdate(true);
    expect(d.check).toHaveBeenCalledTimes(2);
    advance(60_000);
    await updater.checkForUpdate(false);
    expect(d.check).toHaveBeenCalledTimes(3);
  });

  it("lets overlapping checks share one request", async () => {
    let answer: (value: HostUpdate | null) => void = () => {};
    const { d } = deps({ check: vi.fn(() => new Promise<HostUpdate | null>((r) => (answer = r))) });
    const updater = createUpdater(d);
    const first = updater.checkForUpdate(false);
    const second = updater.checkForUpdate(true);
    await Promise.resolve();
    await Promise.resolve();
    answer(null);
    expect(await Promise.all([first, second])).toEqual([null, null]);
    expect(d.check).toHaveBeenCalledTimes(1);
  });

  it("explains the DEB installation on a manual check only", async () => {
    const { d } = deps({ supported: async () => false });
    const updater = createUpdater(d);
    await expect(updater.checkForUpdate(true)).rejects.toThrow(DEB_UPDATE_MESSAGE);
    expect(await updater.checkForUpdate(false)).toBeNull();
    expect(d.check).not.toHaveBeenCalled();
  });

  it("offers nothing in a plain browser", async () => {
    const { d } = deps({ isHost: () => false });
    expect(await createUpdater(d).checkForUpdate(true)).toBeNull();
  });
});

describe("installUpdate", () => {
  it("refuses before an update was found", async () => {
    const { d } = deps({ check: vi.fn(async () => null) });
    const updater = createUpdater(d);
    await updater.checkForUpdate(true);
    await expect(updater.installUpdate(() => {})).rejects.toThrow(UPDATE_NOT_AVAILABLE);
  });

  it("adds up progress and restarts after installing", async () => {
    const { d } = deps({
      install: vi.fn(async (progress) => {
        progress({ event: "Started", contentLength: 1000 });
        progress({ event: "Progress", chunkLength: 400 });
        progress({ event: "Progress", chunkLength: 600 });
        progress({ event: "Finished" });
      }),
    });
    const updater = createUpdater(d);
    await updater.checkForUpdate(true);
    const seen: Array<{ downloaded: number; total?: number }> = [];
    await updater.installUpdate((p) => seen.push(p));
    expect(seen.map((p) => progressPercent(p))).toEqual([undefined, 0, 40, 100, 100]);
    expect(d.restart).toHaveBeenCalledOnce();
  });

  it("reports a failed install without restarting", async () => {
    // The bridge delivers a failed host command as plain text.
    const reason = "tanda tangan berkas pembaruan tidak sah";
    const { d } = deps({ install: vi.fn(async () => Promise.reject(reason)) });
    const updater = createUpdater(d);
    await updater.checkForUpdate(true);
    await expect(updater.installUpdate(() => {})).rejects.toBe(reason);
    expect(d.restart).not.toHaveBeenCalled();
  });
});

describe("progressPercent", () => {
  it("caps at 100 and waits for a total", () => {
    expect(progressPercent({ downloaded: 5, total: 4 })).toBe(100);
    expect(progressPercent({ downloaded: 1, total: 3 })).toBe(33);
    expect(progressPercent({ downloaded: 5 })).toBeUndefined();
  });
});
