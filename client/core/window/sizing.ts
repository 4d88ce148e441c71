import type { WindowControl } from "../shell/window";
import { WINDOW_PREPARE_FAILED_PREFIX, WINDOW_RESIZE_FAILED_PREFIX } from "../texts";
import { failureText } from "../api/failure";

export const COMPACT_WIDTH = 520;
export const PANEL_WIDTH = 1040;
export const MIN_HEIGHT = 640;
export const ADJUST_DELAY_MS = 40;

async function logicalSize(win: WindowControl) {
  const [size, scale] = await Promise.all([win.innerSize(), win.scaleFactor()]);
  const factor = scale > 0 ? scale : 1;
  return { width: size.width / factor, height: size.height / factor };
}

/**
 * Keeps the window as wide as its layout: the compact cashier column alone, or
 * the column with a side panel beside it.
 */
export function createWindowSizer(
  win: WindowControl,
  report: (message: string) => void,
  timers: Pick<typeof globalThis, "setTimeout" | "clearTimeout"> = globalThis,
) {
  let lastPanelOpen: boolean | null = null;
  let pending: ReturnType<typeof setTimeout> | null = null;
  let generation = 0;

  /** Before a panel opens; false when the window could not be prepared. */
  async function preparePanel(): Promise<boolean> {
    try {
      const size = await logicalSize(win);
      if (size.width < PANEL_WIDTH) {
        await win.setSize(PANEL_WIDTH, Math.max(MIN_HEIGHT, size.height));
      }
      await win.setMinSize(PANEL_WIDTH, MIN_HEIGHT);
      return true;
    } catch (failure) {
      report(
        failureText(failure, WINDOW_PREPARE_FAILED_PREFIX, {
          prefix: WINDOW_PREPARE_FAILED_PREFIX,
        }),
      );
      return false;
    }
  }

  async function adjust(panelOpen: boolean, run: number): Promise<void> {
    const first = lastPanelOpen === null;
    const changed = !first && lastPanelOpen !== panelOpen;
    lastPanelOpen = panelOpen;
    try {
      if (!changed) {
        await win.setMinSize(panelOpen ? PANEL_WIDTH : COMPACT_WIDTH, MIN_HEIGHT);
        return;
      }
      if (await win.isMaximized()) await win.unmaximize();
      if (run !== generation) return;
      if (!panelOpen) await win.setMinSize(COMPACT_WIDTH, MIN_HEIGHT);
      const size = await logicalSize(win);
      if (run !== generation) return;
      const width = panelOpen ? Math.max(PANEL_WIDTH, size.width) : COMPACT_WIDTH;
      await win.setSize(width, Math.max(MIN_HEIGHT, size.height));
      if (panelOpen) await win.setMinSize(PANEL_WIDTH, MIN_HEIGHT);
    } catch (failure) {
      report(
        failureText(failure, WINDOW_RESIZE_FAILED_PREFIX, {
          prefix: WINDOW_RESIZE_FAILED_PREFIX,
        }),
      );
    }
  }

  /** After the set of open panels changed; a newer change cancels the pending one. */
  function panelsChanged(panelOpen: boolean): Promise<void> {
    if (pending !== null) timers.clearTimeout(pending);
    const run = ++generation;
    return new Promise((done) => {
      pending = timers.setTimeout(() => {
        pending = null;
        void adjust(panelOpen, run).then(done);
      }, ADJUST_DELAY_MS);
    });
  }

  return { preparePanel, panelsChanged };
}
