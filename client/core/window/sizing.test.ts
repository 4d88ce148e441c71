import { describe, expect, it } from "vitest";
import type { WindowControl } from "../shell/window";
import { createWindowSizer } from "./sizing";

// A window that honours its minimum size, as a window manager does.
function fakeWindow(width: number, height: number, scale = 1) {
  const state = { width, height, minWidth: 0, minHeight: 0, maximized: false, log: [] as string[] };
  const win: WindowControl = {
    innerSize: async () => ({ width: state.width * scale, height: state.height * scale }),
    scaleFactor: async () => scale,
    isMaximized: async () => state.maximized,
    unmaximize: async () => {
      state.maximized = false;
      state.log.push("unmaximize");
    },
    setSize: async (w, h) => {
      state.width = Math.max(w, state.minWidth);
      state.height = Math.max(h, state.minHeight);
      state.log.push(`size ${w}x${h}`);
    },
    setMinSize: async (w, h) => {
      state.minWidth = w;
      state.minHeight = h;
      state.width = Math.max(state.width, w);
      state.log.push(`min ${w}x${h}`);
    },
    setFullscreen: async () => {},
  };
  return { state, win };
}

describe("window sizing", () => {
  it("goes 520 → 1040 → exactly 520, whatever width was dragged meanwhile", async () => {
    const { state, win } = fakeWindow(520, 700, 2);
    const errors: string[] = [];
    const sizer = createWindowSizer(win, (message) => errors.push(message));
    await sizer.panelsChanged(false);
    expect(state.log).toEqual(["min 520x640"]);

    expect(await sizer.preparePanel()).toBe(true);
    await sizer.panelsChanged(true);
    expect(state.width).toBe(1040);
    expect(state.height).toBe(700);
    expect(state.minWidth).toBe(1040);

    state.width = 1333;
    state.maximized = true;
    await sizer.panelsChanged(false);
    expect(state.width).toBe(520);
    expect(state.minWidth).toBe(520);
    expect(state.log).toContain("unmaximize");
    expect(errors).toEqual([]);
  });

  it("keeps a wide window wide and a tall window tall when a panel opens", async () => {
    const { state, win } = fakeWindow(1400, 500);
    const sizer = createWindowSizer(win, () => {});
    await sizer.panelsChanged(false);
    await sizer.preparePanel();
    await sizer.panelsChanged(true);
    expect([state.width, state.height]).toEqual([1400, 640]);
  });

  it("only the newest change within 40 ms runs", async () => {
    const { state, win } = fakeWindow(520, 700);
    const sizer = createWindowSizer(win, () => {});
    await sizer.panelsChanged(false);
    state.log.length = 0;
    void sizer.panelsChanged(true);
    await sizer.panelsChanged(false);
    expect(state.log).toEqual(["min 520x640"]);
  });

  it("reports failures with their text and refuses to open the panel", async () => {
    const { win } = fakeWindow(520, 700);
    win.setSize = () => Promise.reject("window gone");
    const errors: string[] = [];
    const sizer = createWindowSizer(win, (message) => errors.push(message));
    expect(await sizer.preparePanel()).toBe(false);
    await sizer.panelsChanged(false);
    await sizer.panelsChanged(true);
    expect(errors).toEqual([
      "Gagal menyiapkan jendela: window gone",
      "Gagal mengubah ukuran jendela: window gone",
    ]);
  });
});
