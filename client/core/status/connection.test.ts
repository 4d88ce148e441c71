import { afterEach, describe, expect, it, vi } from "vitest";
import { watchConnection, type ConnectionStatus } from "./connection";

afterEach(() => vi.useRealTimers());

function setup(
  health: () => Promise<boolean>,
  online = { value: true },
  paused = { value: false },
) {
  vi.useFakeTimers();
  const statuses: ConnectionStatus[] = [];
  const events = new EventTarget();
  const checkHealth = vi.fn(health);
  const stop = watchConnection({
    checkHealth,
    isOnline: () => online.value,
    onStatus: (s) => statuses.push(s),
    isPaused: () => paused.value,
    events,
  });
  return { statuses, events, checkHealth, stop, online, paused };
}

describe("connection status", () => {
  it("checks at once and every 30 s", async () => {
    const { statuses, checkHealth, stop } = setup(async () => true);
    await vi.advanceTimersByTimeAsync(0);
    expect(statuses).toEqual(["checking", "online"]);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(checkHealth).toHaveBeenCalledTimes(2);
    stop();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(checkHealth).toHaveBeenCalledTimes(2);
  });

  it("counts a failed or false health check as offline", async () => {
    const { statuses } = setup(async () => Promise.reject(new Error("HTTP 502")));
    await vi.advanceTimersByTimeAsync(0);
    expect(statuses.at(-1)).toBe("offline");
  });

  it("goes offline at once on the offline event, and rechecks when back online", async () => {
    let answer: (ok: boolean) => void = () => {};
    const { statuses, events, online, checkHealth } = setup(
      () => new Promise<boolean>((r) => (answer = r)),
    );
    online.value = false;
    events.dispatchEvent(new Event("offline"));
    answer(true); // the check started before losing the network must not win
    await vi.advanceTimersByTimeAsync(0);
    expect(statuses).toEqual(["checking", "offline"]);
    online.value = true;
    events.dispatchEvent(new Event("online"));
    answer(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(statuses.slice(2)).toEqual(["checking", "online"]);
    expect(checkHealth).toHaveBeenCalledTimes(2);
  });

  it("does not ask the backend while the machine is offline", async () => {
    const { statuses, checkHealth } = setup(async () => true, { value: false });
    await vi.advanceTimersByTimeAsync(0);
    expect(statuses).toEqual(["checking", "offline"]);
    expect(checkHealth).not.toHaveBeenCalled();
  });

  it("sends nothing and keeps the status while paused (a refused session)", async () => {
    const { statuses, events, checkHealth, paused } = setup(async () => true);
    await vi.advanceTimersByTimeAsync(0);
    paused.value = true;
    await vi.advanceTimersByTimeAsync(90_000);
    events.dispatchEvent(new Event("online"));
    await vi.advanceTimersByTimeAsync(0);
    expect(checkHealth).toHaveBeenCalledTimes(1);
    expect(statuses).toEqual(["checking", "online"]);
    paused.value = false;
    await vi.advanceTimersByTimeAsync(30_000);
    expect(checkHealth).toHaveBeenCalledTimes(2);
  });

  it("asks every 5 s only while told to check often, one question at a time", async () => {
    vi.useFakeTimers();
    const often = { value: false };
    let answer: (ok: boolean) => void = () => {};
    const checkHealth = vi.fn(() => new Promise<boolean>((r) => (answer = r)));
    const statuses: ConnectionStatus[] = [];
    const stop = watchConnection({
      checkHealth,
      isOnline: () => true,
      onStatus: (s) => statuses.push(s),
      checkOften: () => often.value,
      events: new EventTarget(),
    });
    answer(false);
    await vi.advanceTimersByTimeAsync(15_000);
    expect(checkHealth).toHaveBeenCalledTimes(1);

    often.value = true;
    await vi.advanceTimersByTimeAsync(5_000);
    expect(checkHealth).toHaveBeenCalledTimes(2);
    // The server swallows this one: no second question while it hangs.
    await vi.advanceTimersByTimeAsync(9_000);
    expect(checkHealth).toHaveBeenCalledTimes(2);
    answer(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(statuses.at(-1)).toBe("online");
    stop();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(checkHealth).toHaveBeenCalledTimes(2);
  });
});
