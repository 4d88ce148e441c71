import { describe, expect, it } from "vitest";
import { runSessionResets } from "../../../core/frame/sessionReset";
import { useWorkStore } from "../../../core/state/work";
import { openLineEditor, useLineEditor } from "../../editor/editorState";
import { useCartUi } from "./cartState";
import { testLine } from "./testLines";

describe("session changes", () => {
  it.each([
    ["reauth", false, "Titip kasir"],
    ["newSignIn", true, "Titip kasir"],
    ["shopChange", true, ""],
  ] as const)("%s", (kind, closes, staffNote) => {
    const line = testLine();
    useWorkStore.setState({ cart: [line], staffNote: "Titip kasir" });
    useCartUi.setState({
      removing: { cartId: line.cartId, displayName: "x" },
      pending: { a: "1" },
    });
    openLineEditor(line, false, "pos");
    runSessionResets({ kind, previousShop: "a", shop: "b" });
    expect(useCartUi.getState().removing === null).toBe(closes);
    expect(useLineEditor.getState().line === null).toBe(closes);
    expect(useWorkStore.getState().staffNote).toBe(staffNote);
  });
});
