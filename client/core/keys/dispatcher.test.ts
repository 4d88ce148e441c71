// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { frameKeyRules } from "../frame/frameKeys";
import { useChromeStore } from "../state/chrome";
import { pushLayer, resetDialogStack } from "../ui/dialogs/stack";
import {
  addKeyRules,
  clearKeyTable,
  dispatchKey,
  installKeyDispatcher,
  keyTable,
  type KeyRule,
} from "./dispatcher";
import { readKeyPress } from "./keyPress";

vi.mock("../frame/signOut", () => ({ signOut: vi.fn(async () => true) }));
vi.mock("../frame/windowChrome", () => ({
  closePanel: vi.fn(),
  toggleFullscreen: vi.fn(async () => {}),
  togglePanel: vi.fn(async () => {}),
}));

beforeEach(() => {
  resetDialogStack();
  clearKeyTable();
  addKeyRules(frameKeyRules);
  useChromeStore.setState({ panel: null });
  document.body.innerHTML = `
    <input name="product-search" />
    <button id="cancel" type="button">Batal (Esc)</button>
    <button id="confirm" type="button" data-confirm="true">Ya, logout (Enter)</button>`;
});
afterEach(() => {
  clearKeyTable();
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
  const rule = dispatchKey(readKeyPress(event));
  return { rule: rule ? `${rule.step}` : "none", prevented: event.defaultPrevented };
}

describe("the key table", () => {
  it.each<[string, Screen, KeyboardEventInit, string, boolean]>([
    ["Escape, nothing open", {}, { key: "Escape" }, "7", true],
    [
      "Escape, sign-out confirmation on top",
      { layers: ["logout-confirm"] },
      { key: "Escape" },
      "6",
      true,
    ],
    [
      "Escape, re-authentication above the confirmation",
      { layers: ["logout-confirm", "reauth"] },
      { key: "Escape" },
      "7",
      true,
    ],
    [
      "Enter, sign-out confirmation, focus on confirm",
      { layers: ["logout-confirm"], focus: "#confirm" },
      { key: "Enter" },
      "12",
      true,
    ],
    [
      "Enter, sign-out confirmation, focus on Batal",
      { layers: ["logout-confirm"], focus: "#cancel" },
      { key: "Enter" },
      "37",
      false,
    ],
    [
      "held Enter, sign-out confirmation",
      { layers: ["logout-confirm"] },
      { key: "Enter", repeat: true },
      "37",
      false,
    ],
    [
      "Enter under re-authentication",
      { layers: ["logout-confirm", "reauth"] },
      { key: "Enter" },
      "37",
      false,
    ],
    ["Alt+F11, no dialog", {}, { key: "F11", altKey: true }, "17", true],
    ["Alt+F11 with a dialog open", { layers: ["x"] }, { key: "F11", altKey: true }, "37", false],
    ["a letter while typing", { focus: '[name="product-search"]' }, { key: "a" }, "37", false],
    ["F12 while typing", { focus: '[name="product-search"]' }, { key: "F12" }, "38", true],
    ["F12 with a dialog open", { layers: ["x"] }, { key: "F12" }, "37", false],
    ["a letter, not typing", {}, { key: "a" }, "none", false],
  ])("%s", (_label, screen, init, step, prevented) => {
    expect(press(screen, init)).toEqual({ rule: step, prevented });
  });

  it("orders rows by step, rows of one step in the order added, and removes them again", () => {
    const row = (step: number, name: string): KeyRule => ({
      step,
      name,
      matches: () => true,
      act: () => {},
      effect: "pass",
    });
    clearKeyTable();
    const removeLate = addKeyRules([row(38, "late"), row(1, "first")]);
    addKeyRules([row(1, "second"), row(20, "middle")]);
    expect(keyTable().map((rule) => rule.name)).toEqual(["first", "second", "middle", "late"]);
    removeLate();
    expect(keyTable().map((rule) => rule.name)).toEqual(["second", "middle"]);
  });

  it("stops a taken key from reaching the focused element, but lets Escape through", () => {
    const reached = vi.fn();
    const field = document.querySelector('[name="product-search"]') as HTMLInputElement;
    field.addEventListener("keydown", reached);
    const stop = installKeyDispatcher();
    field.focus();
    field.dispatchEvent(new KeyboardEvent("keydown", { key: "F12", bubbles: true }));
    field.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    stop();
    expect(reached.mock.calls.map(([event]) => (event as KeyboardEvent).key)).toEqual(["Escape"]);
  });
});
