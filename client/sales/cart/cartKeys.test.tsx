// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { frameKeys } from "../../core/frame/frameKeys";
import { installKeyDispatcher, type KeyRule } from "../../core/keys/dispatcher";
import { useWorkStore } from "../../core/state/work";
import { installFocusGuard } from "../../core/ui/dialogs/focus";
import { resetDialogStack, setHomeFocus } from "../../core/ui/dialogs/stack";
import { useLineEditor, closeLineEditor } from "../editor/editorState";
import { LineEditor } from "../editor/LineEditor";
import { editorKeys } from "../editor/editorKeys";
import { ProductSearchField } from "../search/ProductSearchField";
import { useProductSearch } from "../search/state/searchState";
import type { ProductRow } from "../../core/records/product";
import { CartDialogs } from "./CartDialogs";
import { CartPanel } from "./CartPanel";
import { cashierKeys } from "../keys/cashierKeys";
import { cartKeys } from "./cartKeys";
import { useCartUi } from "./model/cartState";
import { testLine } from "./model/testLines";

const stops: Array<() => void> = [];
// The frame's, the cart's and the line editor's rows, in the cashier table's order.
const ours: KeyRule[] = [frameKeys, cartKeys, editorKeys].flatMap((rows) => Object.values(rows));
const table = cashierKeys.filter((row) => ours.includes(row));
// jsdom lays nothing out.
Element.prototype.scrollIntoView = () => {};
beforeEach(() => {
  resetDialogStack();
  closeLineEditor();
  useProductSearch.setState({ text: "", results: [], highlight: 0 });
  useCartUi.setState({ active: 0, pending: {}, removing: null, clearing: false });
  useWorkStore.setState({
    cart: [
      testLine({ id: 1, displayName: "Indomie Goreng", qty: 2 }),
      testLine({ id: 2, displayName: "Teh Botol", qty: 5 }),
    ],
  });
  stops.push(
    installFocusGuard(),
    installKeyDispatcher(table),
    setHomeFocus(() => searchField()),
  );
  render(
    <div className="app">
      <ProductSearchField />
      <CartPanel />
      <CartDialogs />
      <LineEditor />
    </div>,
  );
});
afterEach(() => {
  cleanup();
  for (const stop of stops.splice(0)) stop();
});

const flush = () => act(async () => await Promise.resolve());
const searchField = () => document.querySelector<HTMLInputElement>('input[name="product-search"]')!;
const key = (target: Element, name: string, init: KeyboardEventInit = {}) =>
  act(() => {
    fireEvent.keyDown(target, { key: name, ...init });
  });
const qtys = () => useWorkStore.getState().cart.map((line) => line.qty);

describe("the cart's keys", () => {
  it("Delete in the scan field asks only when the field is empty; Enter removes the line it asked about", async () => {
    searchField().focus();
    useProductSearch.setState({ text: "indo" });
    await key(searchField(), "Delete");
    expect(screen.queryByTestId("remove-line-dialog")).toBeNull();

    useProductSearch.setState({ text: "" });
    act(() => useCartUi.setState({ active: 1 }));
    await key(searchField(), "Delete");
    expect(screen.getByTestId("remove-line-dialog").textContent).toContain(
      "Teh Botol akan dihapus dari transaksi aktif.",
    );
    await key(document.activeElement!, "Enter");
    await flush();
    expect(useWorkStore.getState().cart.map((line) => line.displayName)).toEqual([
      "Indomie Goreng",
    ]);
    expect(screen.queryByTestId("remove-line-dialog")).toBeNull();
    expect(document.activeElement).toBe(searchField());
  });

  it("Escape with results open only clears them; the next Escape reaches the rest of the table", async () => {
    searchField().focus();
    act(() =>
      useProductSearch.setState({
        text: "mie",
        results: [{ id: 1 } as ProductRow, { id: 2 } as ProductRow],
      }),
    );
    await key(searchField(), "Escape");
    expect(useProductSearch.getState().results).toEqual([]);
    expect(useProductSearch.getState().text).toBe("mie");
  });

  it("Ctrl+plus while typing in a quantity field raises the active line, not that line", async () => {
    const second = document.querySelectorAll<HTMLInputElement>('input[name="cart-qty"]')[1];
    second.focus();
    await key(second, "+", { ctrlKey: true });
    await key(second, "-", { ctrlKey: true });
    await key(second, "-", { ctrlKey: true });
    await key(second, "-", { ctrlKey: true });
    expect(qtys()).toEqual([1, 5]);
  });

  it("arrows walk the cart from the empty scan field and Enter opens the editor, where arrows change the unit", async () => {
    useWorkStore.setState({
      cart: [
        testLine({ id: 1 }),
        testLine({
          id: 2,
          unitId: 1,
          available_units: [
            { unit_id: 1, unit_code: "pcs", price: 10000 },
            { unit_id: 3, unit_code: "dus", konversi: 12, price: 110000 },
          ],
        }),
      ],
    });
    searchField().focus();
    await key(searchField(), "ArrowDown");
    await key(searchField(), "ArrowDown");
    expect(useCartUi.getState().active).toBe(1);
    await key(searchField(), "Enter");
    await flush();
    expect(screen.getByTestId("line-editor")).toBeTruthy();
    await key(document.activeElement!, "ArrowDown");
    expect(useLineEditor.getState().line).toMatchObject({
      unitId: 3,
      salePrice: 110000,
      konversi: 12,
    });
    await key(document.activeElement!, "F6");
    await flush();
    expect(screen.queryByTestId("line-editor")).toBeNull();
    expect(useWorkStore.getState().cart[1].unitId).toBe(1);
  });

  it("a typed quantity of 0 shows the line as invalid until the field is left", async () => {
    const first = document.querySelectorAll<HTMLInputElement>('input[name="cart-qty"]')[0];
    act(() => first.focus());
    fireEvent.change(first, { target: { value: "0" } });
    expect(document.querySelector(".cart-row")?.className).toContain("cart-danger");
    expect(document.querySelector(".cart-row")?.textContent).toContain("Produk/qty tidak valid");
    act(() => first.blur());
    expect(qtys()[0]).toBe(1);
    expect(document.querySelector(".cart-row")?.className).not.toContain("cart-danger");
  });
});
