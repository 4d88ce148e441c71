import { isDesktopHost } from "../bridge";
import { hostWindow } from "../shell/window";
import { showToast, useChromeStore, type SidePanel } from "../state/chrome";
import { writeLocal } from "../storage";
import { returnFocus } from "../ui/dialogs/stack";
import { FULLSCREEN_FAILED } from "../texts";
import { createWindowSizer } from "../window/sizing";
import { failureText } from "../api/failure";

export const FULLSCREEN_KEY = "ruvel-pos-fullscreen";

/** Full screen never survives a restart. */
export function leaveFullscreenAtStart(): void {
  writeLocal(FULLSCREEN_KEY, "0");
  if (isDesktopHost()) hostWindow.setFullscreen(false).catch(() => undefined);
}

export async function toggleFullscreen(): Promise<void> {
  const next = !useChromeStore.getState().fullscreen;
  if (isDesktopHost()) {
    try {
      await hostWindow.setFullscreen(next);
    } catch (failure) {
      showToast(failureText(failure, FULLSCREEN_FAILED, { hostText: false }));
      return;
    }
  }
  useChromeStore.setState({ fullscreen: next });
  writeLocal(FULLSCREEN_KEY, next ? "1" : "0");
}

const sizer = createWindowSizer(hostWindow, showToast);

/** Opens a side panel (closing any other) once the window is wide enough for it. */
export async function openPanel(panel: SidePanel): Promise<void> {
  const chrome = useChromeStore;
  if (chrome.getState().panel === panel) return;
  if (isDesktopHost() && !(await sizer.preparePanel())) return;
  chrome.setState({ panel });
}

/** Focus left in a closed panel, or nowhere, goes back where the next scan is read. */
function focusLostWithPanel(before: Element | null): boolean {
  const now = document.activeElement;
  return (
    !now ||
    now === document.body ||
    !now.isConnected ||
    (before instanceof Element && before.closest(".side-panel") !== null)
  );
}

export function closePanel(): void {
  if (useChromeStore.getState().panel === null) return;
  const before = typeof document === "undefined" ? null : document.activeElement;
  useChromeStore.setState({ panel: null });
  if (before === null) return;
  // After React has taken the panel away.
  queueMicrotask(() => {
    if (focusLostWithPanel(before)) returnFocus();
  });
}

export function togglePanel(panel: SidePanel): Promise<void> {
  if (useChromeStore.getState().panel === panel) {
    closePanel();
    return Promise.resolve();
  }
  return openPanel(panel);
}

/** The window follows the panels; returns a stop function. */
export function followPanels(): () => void {
  if (!isDesktopHost()) return () => {};
  void sizer.panelsChanged(useChromeStore.getState().panel !== null);
  return useChromeStore.subscribe((state, previous) => {
    if (state.panel !== previous.panel) void sizer.panelsChanged(state.panel !== null);
  });
}
