// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { OPEN_REGISTER_LAYER, frameKeys } from "../../frame/frameKeys";
import { closePanel } from "../../frame/windowChrome";
import { useChromeStore } from "../../state/chrome";
import { installKeyDispatcher } from "../../keys/dispatcher";
import { Modal } from "../Modal";
import { installFocusGuard, rememberedFocusCount } from "./focus";
import { isTopLayer, pushLayer, resetDialogStack, setHomeFocus, useDialogStack } from "./stack";

const stops: Array<() => void> = [];
beforeEach(() => {
  resetDialogStack();
  stops.push(installFocusGuard(), installKeyDispatcher(Object.values(frameKeys)));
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

  it("forgets a closed layer's focused element, so a day of dialogs keeps no detached one", async () => {
    openBoth();
    act(() => byName("upper-a").focus());
    expect(rememberedFocusCount()).toBeGreaterThan(0);
    fireEvent.keyDown(document.activeElement as Element, { key: "Escape" });
    fireEvent.keyDown(document.activeElement as Element, { key: "Escape" });
    await flush();
    expect(useDialogStack.getState().layers).toEqual([]);
    expect(rememberedFocusCount()).toBe(0);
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

  it("gives the focus back to what opened the top layer, with the layer below no longer inert", async () => {
    // The lower dialog takes its keys on its body, as the sale detail does:
    // a key there opens the upper dialog, and must work again once it closes.
    function KeyedScreen() {
      const [upper, setUpper] = useState(false);
      return (
        <>
          <Modal title="Detail" name="lower" onClose={() => {}}>
            <button type="button">cetak</button>
            <div
              data-testid="keys"
              tabIndex={-1}
              onKeyDown={(event) => event.key === "b" && setUpper(true)}
            />
          </Modal>
          {upper && (
            <Modal title="Bayar" name="upper" onClose={() => setUpper(false)}>
              <input name="amount" />
            </Modal>
          )}
        </>
      );
    }
    render(<KeyedScreen />);
    const keys = screen.getByTestId("keys");
    act(() => keys.focus());
    fireEvent.keyDown(keys, { key: "b" });
    expect(document.activeElement).toBe(byName("amount"));

    // An inert element refuses focus in a browser (jsdom lets it through), so
    // where the focus lands is checked for inertness at that moment.
    const landed: Array<{ element: Element; inert: boolean }> = [];
    const onFocus = (event: FocusEvent) =>
      landed.push({
        element: event.target as Element,
        inert: (event.target as Element).closest("[inert]") !== null,
      });
    document.addEventListener("focusin", onFocus);
    fireEvent.keyDown(byName("amount"), { key: "Escape" });
    await flush();
    document.removeEventListener("focusin", onFocus);
    expect(isTopLayer("lower")).toBe(true);
    expect(document.activeElement).toBe(keys);
    expect(landed).toEqual([{ element: keys, inert: false }]);
  });

  it("gives the focus back to a side panel's control that opened a dialog", async () => {
    function PanelScreen() {
      const [open, setOpen] = useState(false);
      return (
        <>
          <input name="product-search" />
          <aside className="side-panel">
            <button type="button" onClick={() => setOpen(true)}>
              tambah
            </button>
          </aside>
          {open && (
            <Modal title="Form" name="form" onClose={() => setOpen(false)}>
              <input name="form-field" />
            </Modal>
          )}
        </>
      );
    }
    render(<PanelScreen />);
    stops.push(setHomeFocus(() => byName("product-search")));
    const opener = screen.getByText("tambah");
    act(() => opener.focus());
    fireEvent.click(opener);
    expect(document.activeElement).toBe(byName("form-field"));
    fireEvent.click(screen.getByRole("button", { name: "Tutup" }));
    await flush();
    expect(document.activeElement).toBe(opener);
  });
});

describe("a dialog at work", () => {
  it("keeps its close button disabled while it saves, so neither a click nor Escape closes it", () => {
    const onClose = vi.fn();
    function Saving({ saving }: { saving: boolean }) {
      return (
        <Modal title="Simpan" name="saving" onClose={onClose} closeDisabled={saving}>
          <input name="saving-field" />
        </Modal>
      );
    }
    const { rerender } = render(<Saving saving />);
    const close = screen.getByRole("button", { name: "Tutup" });
    expect(close).toHaveProperty("disabled", true);
    fireEvent.click(close);
    fireEvent.keyDown(byName("saving-field"), { key: "Escape" });
    expect(onClose).not.toHaveBeenCalled();
    rerender(<Saving saving={false} />);
    fireEvent.keyDown(byName("saving-field"), { key: "Escape" });
    expect(onClose).toHaveBeenCalledOnce();
  });
});

describe("side panels and Escape", () => {
  beforeEach(() => useChromeStore.setState({ panel: "sales" }));
  afterEach(() => useChromeStore.setState({ panel: null }));

  it("a closed panel gives the focus back to the scan field, not to the page", async () => {
    function WithPanel() {
      const panel = useChromeStore((state) => state.panel);
      return (
        <>
          <input name="product-search" />
          {panel && (
            <aside className="side-panel">
              <input name="sales-search" />
            </aside>
          )}
        </>
      );
    }
    render(<WithPanel />);
    stops.push(setHomeFocus(() => byName("product-search")));
    act(() => byName("sales-search").focus());
    await act(async () => {
      closePanel();
      await Promise.resolve();
    });
    expect(useChromeStore.getState().panel).toBeNull();
    expect(document.activeElement).toBe(byName("product-search"));
  });

  it("a panel closing while the customer is typed leaves that field alone", async () => {
    render(<input name="customer-search" />);
    act(() => byName("customer-search").focus());
    closePanel();
    await flush();
    expect(document.activeElement).toBe(byName("customer-search"));
  });

  it("Escape over a menu that closes itself leaves the side panels open", () => {
    pushLayer({ name: "menu", level: "overlay", closesOnEscape: true });
    document.body.innerHTML = '<input name="filter" />';
    fireEvent.keyDown(byName("filter"), { key: "Escape" });
    expect(useChromeStore.getState().panel).toBe("sales");
  });

  it.each([
    ["a dialog without a close button", "question", false],
    ["the open-register dialog", OPEN_REGISTER_LAYER, true],
  ])("Escape over %s closes the side panels, and the dialog stays", (_case, name, button) => {
    const onClose = vi.fn();
    render(
      <Modal title="Tanya" name={name} onClose={onClose} closeButton={button}>
        <input name="answer" />
      </Modal>,
    );
    fireEvent.keyDown(byName("answer"), { key: "Escape" });
    expect(useChromeStore.getState().panel).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    expect(isTopLayer(name)).toBe(true);
  });
});
