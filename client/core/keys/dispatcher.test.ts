// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { frameKeys } from "../frame/frameKeys";
import { useChromeStore } from "../state/chrome";
import { pushLayer, resetDialogStack } from "../ui/dialogs/stack";
import { dispatchKey, installKeyDispatcher, keyTable, type KeyRule } from "./dispatcher";
import { readKeyPress } from "./keyPress";

vi.mock("../frame/signOut", () => ({ signOut: vi.fn(async () => true) }));
vi.mock("../frame/windowChrome", () => ({
  closePanel: vi.fn(),
  toggleFullscreen: vi.fn(async () => {}),
  togglePanel: vi.fn(async () => {}),
}));

// The frame's rows on their own, in the order they declare them.
const frameTable: KeyRule[] = Object.values(frameKeys);

beforeEach(() => {
  resetDialogStack();
  useChromeStore.setState({ panel: null });
  document.body.innerHTML = `
    <input name="product-search" />
    <button id="cancel" type="button">Batal (Esc)</button>
    <button id="confirm" type="button" data-confirm="true">Ya, logout (Enter)</button>`;
});
afterEach(() => {
  resetDialogStack();
});

interface Screen {
  layers?: string[];
  focus?: string;
  panel?: boolean;
}

function press(screen: Screen, init: KeyboardEventInit) {
  for (const name of screen.layers ?? []) {
    pushLayer({ name, level: name === "reauth" ? "reauth" : "dialog" });
  }
  if (screen.panel) useChromeStore.setState({ panel: "settings" });
  (document.querySelector(screen.focus ?? "body") as HTMLElement | null)?.focus();
  const event = new KeyboardEvent("keydown", { cancelable: true, bubbles: true, ...init });
  const rule = dispatchKey(readKeyPress(event), frameTable);
  return { rule: rule?.name ?? "none", prevented: event.defaultPrevented };
}

describe("the key table", () => {
  it.each<[string, Screen, KeyboardEventInit, KeyRule | null, boolean]>([
    ["Escape, nothing open", {}, { key: "Escape" }, frameKeys.escapeTopLayer, true],
    [
      "Escape, sign-out confirmation on top",
      { layers: ["logout-confirm"] },
      { key: "Escape" },
      frameKeys.escapeSignOut,
      true,
    ],
    [
      "Escape, re-authentication above the confirmation",
      { layers: ["logout-confirm", "reauth"] },
      { key: "Escape" },
      frameKeys.escapeTopLayer,
      true,
    ],
    [
      "Enter, sign-out confirmation, focus on confirm",
      { layers: ["logout-confirm"], focus: "#confirm" },
      { key: "Enter" },
      frameKeys.enterSignOut,
      true,
    ],
    [
      "Enter, sign-out confirmation, focus on Batal",
      { layers: ["logout-confirm"], focus: "#cancel" },
      { key: "Enter" },
      frameKeys.leaveAlone,
      false,
    ],
    [
      "held Enter, sign-out confirmation",
      { layers: ["logout-confirm"] },
      { key: "Enter", repeat: true },
      frameKeys.leaveAlone,
      false,
    ],
    [
      "Enter under re-authentication",
      { layers: ["logout-confirm", "reauth"] },
      { key: "Enter" },
      frameKeys.leaveAlone,
      false,
    ],
    ["Alt+F11, no dialog", {}, { key: "F11", altKey: true }, frameKeys.fullScreen, true],
    [
      "Alt+F11 with a dialog open",
      { layers: ["x"] },
      { key: "F11", altKey: true },
      frameKeys.leaveAlone,
      false,
    ],
    [
      "a letter while typing",
      { focus: '[name="product-search"]' },
      { key: "a" },
      frameKeys.leaveAlone,
      false,
    ],
    [
      "F12 while typing",
      { focus: '[name="product-search"]' },
      { key: "F12" },
      frameKeys.settings,
      true,
    ],
    ["F12 with a dialog open", { layers: ["x"] }, { key: "F12" }, frameKeys.leaveAlone, false],
    ["a letter, not typing", {}, { key: "a" }, null, false],
  ])("%s", (_label, screen, init, row, prevented) => {
    expect(press(screen, init)).toEqual({ rule: row?.name ?? "none", prevented });
  });

  it("tries the rows in the table's order, and reads none once stopped", () => {
    const row = (name: string): KeyRule => ({
      name,
      matches: () => true,
      act: () => {},
      effect: "pass",
    });
    const rows = [row("first"), row("second"), row("late")];
    const pressA = () => readKeyPress(new KeyboardEvent("keydown", { key: "a" }));
    const stop = installKeyDispatcher(rows);
    expect(keyTable().map((rule) => rule.name)).toEqual(["first", "second", "late"]);
    expect(dispatchKey(pressA())?.name).toBe("first");
    stop();
    expect(keyTable()).toEqual([]);
    expect(dispatchKey(pressA())).toBeNull();
  });

  it("stops a taken key from reaching the focused element, but lets Escape through", () => {
    const reached = vi.fn();
    const field = document.querySelector('[name="product-search"]') as HTMLInputElement;
    field.addEventListener("keydown", reached);
    const stop = installKeyDispatcher(frameTable);
    field.focus();
    field.dispatchEvent(new KeyboardEvent("keydown", { key: "F12", bubbles: true }));
    field.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    stop();
    expect(reached.mock.calls.map(([event]) => (event as KeyboardEvent).key)).toEqual(["Escape"]);
  });
});
