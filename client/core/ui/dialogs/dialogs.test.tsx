// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { frameKeyRules } from "../../frame/frameKeys";
import { addKeyRules, installKeyDispatcher } from "../../keys/dispatcher";
import { Modal } from "../Modal";
import { installFocusGuard } from "./focus";
import { isTopLayer, resetDialogStack, setHomeFocus, useDialogStack } from "./stack";

const stops: Array<() => void> = [];
beforeEach(() => {
  resetDialogStack();
  stops.push(installFocusGuard(), installKeyDispatcher(), addKeyRules(frameKeyRules));
});
afterEach(() => {
  cleanup();
  for (const stop of stops.splice(0)) stop();
});

const flush = () => act(async () => await Promise.resolve());

/** The cashier screen in small: a scan field, a button behind the dialogs, two dialogs. */
function Screen({ onCloseLower = () => {} }: { onCloseLower?: () => void }) {
  const [lower, setLower] = useState(false);
  const [upper, setUpper] = useState(false);
  return (
    <>
      <div inert={lower || upper}>
        <input name="product-search" aria-label="scan" />
        <button type="button" onClick={() => setLower(true)}>
          buka
        </button>
      </div>
      {lower && (
        <Modal
          title="Bawah"
          name="lower"
          onClose={() => {
            onCloseLower();
            setLower(false);
          }}
        >
          <input name="lower-field" />
          <button type="button" onClick={() => setUpper(true)}>
            atas
          </button>
        </Modal>
      )}
      {upper && (
        <Modal title="Atas" name="upper" onClose={() => setUpper(false)}>
          <input name="upper-a" />
          <button type="button">upper-b</button>
        </Modal>
      )}
    </>
  );
}

const byName = (name: string) => document.querySelector(`[name="${name}"]`) as HTMLElement;

function openBoth(props: { onCloseLower?: () => void } = {}) {
  render(<Screen {...props} />);
  stops.push(setHomeFocus(() => byName("product-search")));
  fireEvent.click(screen.getByText("buka"));
  act(() => screen.getByText("atas").focus());
  fireEvent.click(screen.getByText("atas"));
}

describe("dialog stack", () => {
  it("gives focus, Escape and inertness to the top layer only", async () => {
    openBoth();
    expect(useDialogStack.getState().layers.map((layer) => layer.name)).toEqual(["lower", "upper"]);
    expect(document.activeElement).toBe(byName("upper-a"));
    const lowerLayer = document.querySelector('[data-layer-name="lower"]') as HTMLElement;
    expect(lowerLayer.hasAttribute("inert")).toBe(true);

    // Focus wandering behind the top layer is taken back.
    act(() => byName("lower-field").focus());
    expect(document.activeElement).toBe(byName("upper-a"));

    fireEvent.keyDown(document.activeElement as Element, { key: "Escape" });
    await flush();
    expect(isTopLayer("lower")).toBe(true);
    expect(lowerLayer.hasAttribute("inert")).toBe(false);
    // Back where it was in the layer now on top.
    expect(document.activeElement).toBe(screen.getByText("atas"));

    fireEvent.keyDown(document.activeElement as Element, { key: "Escape" });
    await flush();
    expect(useDialogStack.getState().layers).toEqual([]);
    // With no dialog left, focus returns to where the next scan is read.
    expect(document.activeElement).toBe(byName("product-search"));
  });

  it("wraps Tab inside the top layer", () => {
    openBoth();
    const close = screen.getAllByRole("button", { name: "Tutup" }).at(-1) as HTMLElement;
    act(() => screen.getByText("upper-b").focus());
    fireEvent.keyDown(document.activeElement as Element, { key: "Tab" });
    expect(document.activeElement).toBe(close);
    fireEvent.keyDown(close, { key: "Tab", shiftKey: true });
    expect(document.activeElement).toBe(screen.getByText("upper-b"));
  });

  it("closes once when Escape reaches two handlers in one press", async () => {
    const onCloseLower = vi.fn();
    render(<Screen onCloseLower={onCloseLower} />);
    fireEvent.click(screen.getByText("buka"));
    const close = screen.getByRole("button", { name: "Tutup" });
    act(() => {
      close.click();
      close.click();
    });
    await flush();
    expect(onCloseLower).toHaveBeenCalledTimes(1);
  });

  it("keeps re-authentication above a dialog opened after it", () => {
    function Both() {
      const [later, setLater] = useState(false);
      return (
        <>
          <Modal title="Sesi" name="reauth" level="reauth">
            <button type="button" onClick={() => setLater(true)}>
              lagi
            </button>
          </Modal>
          {later && (
            <Modal title="Lain" name="later">
              <input name="later-field" />
            </Modal>
          )}
        </>
      );
    }
    render(<Both />);
    fireEvent.click(screen.getByText("lagi"));
    expect(useDialogStack.getState().layers.map((layer) => layer.name)).toEqual([
      "later",
      "reauth",
    ]);
    expect(document.querySelector('[data-layer-name="later"]')?.hasAttribute("inert")).toBe(true);
    // A dialog that must be answered ignores Escape.
    fireEvent.keyDown(screen.getByText("lagi"), { key: "Escape" });
    expect(isTopLayer("reauth")).toBe(true);
  });
});
