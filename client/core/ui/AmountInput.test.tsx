// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { AmountInput, amountOfText } from "./AmountInput";

afterEach(cleanup);

function Owner({
  start,
  signed,
  showZero,
  grouped,
}: {
  start: number;
  signed?: boolean;
  showZero?: boolean;
  grouped?: boolean;
}) {
  const [value, setValue] = useState(start);
  return (
    <>
      <AmountInput
        aria-label="jumlah"
        value={value}
        signed={signed}
        showZero={showZero}
        grouped={grouped}
        onChange={setValue}
      />
      <output data-testid="held">{value}</output>
      <button type="button" onClick={() => setValue(50000)}>
        50.000
      </button>
    </>
  );
}

const field = () => screen.getByLabelText("jumlah") as HTMLInputElement;
const setNative = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;

/** One keystroke as the web view reports it: the new text, the caret after it, the kind of input. */
function type(raw: string, caret: number, inputType = "insertText") {
  const input = field();
  input.focus();
  setNative.call(input, raw);
  input.setSelectionRange(caret, caret);
  fireEvent.input(input, { inputType });
}

describe("AmountInput", () => {
  it.each([
    // [start, raw after the keystroke, caret in raw, input type, shown, caret after, held]
    [1250000, "1.2570.000", 5, "insertText", "12.570.000", 5, 12570000],
    [1250000, "71.250.000", 1, "insertText", "71.250.000", 1, 71250000],
    [1250000, "1.25.000", 4, "deleteContentBackward", "125.000", 3, 125000],
    [1250000, "1250.000", 1, "deleteContentBackward", "250.000", 0, 250000],
    [1250000, "1.250000", 5, "deleteContentForward", "125.000", 5, 125000],
    [5000, "50a00", 3, "insertText", "5.000", 3, 5000],
  ])(
    "from %d, %j with the caret at %d (%s) shows %j, caret %d",
    (start, raw, at, kind, shown, caret, held) => {
      render(<Owner start={start} />);
      type(raw, at, kind);
      expect(field().value).toBe(shown);
      expect(field().selectionStart).toBe(caret);
      expect(screen.getByTestId("held").textContent).toBe(String(held));
    },
  );

  it.each([
    // [start, signed, raw after the keystroke, caret in raw, shown, caret after, held]
    [1250000, false, "12a50000", 3, "1250000", 2, 1250000],
    [1250000, false, "125700000", 4, "125700000", 4, 125700000],
    [500, false, "0500", 1, "500", 0, 500],
    [-20000, true, "-2a0000", 3, "-20000", 2, -20000],
    [-20000, true, "-250000", 3, "-250000", 3, -250000],
  ])(
    "ungrouped from %d (signed: %s), %j with the caret at %d shows %j, caret %d",
    (start, signed, raw, at, shown, caret, held) => {
      render(<Owner start={start} signed={signed} grouped={false} />);
      type(raw, at);
      expect(field().value).toBe(shown);
      expect(field().selectionStart).toBe(caret);
      expect(screen.getByTestId("held").textContent).toBe(String(held));
    },
  );

  it("ungrouped, the owner's amount shows as bare digits", () => {
    render(<Owner start={-20000} signed grouped={false} />);
    expect(field().value).toBe("-20000");
    fireEvent.click(screen.getByText("50.000"));
    expect(field().value).toBe("50000");
  });

  it("an empty field holds 0, and 0 shows only when asked", () => {
    render(<Owner start={0} />);
    expect(field().value).toBe("");
    type("7", 1);
    type("", 0, "deleteContentBackward");
    expect(field().value).toBe("");
    expect(screen.getByTestId("held").textContent).toBe("0");
    cleanup();
    render(<Owner start={0} showZero />);
    expect(field().value).toBe("0");
  });

  it("shows an amount the owner sets itself", () => {
    render(<Owner start={1000} />);
    fireEvent.click(screen.getByText("50.000"));
    expect(field().value).toBe("50.000");
  });

  it("takes a leading minus only when signed", () => {
    render(<Owner start={0} signed />);
    type("-", 1);
    expect(field().value).toBe("-");
    type("-20000", 6);
    expect(field().value).toBe("-20.000");
    expect(screen.getByTestId("held").textContent).toBe("-20000");
    cleanup();
    render(<Owner start={0} />);
    type("-20000", 6);
    expect(field().value).toBe("20.000");
  });

  it.each([
    ["", 0, false],
    ["Rp 12.500", 12500, false],
    ["-12.500", -12500, true],
    ["-12.500", 12500, false],
    ["-", 0, true],
  ])("the text %j reads as %d (signed: %s)", (text, amount, signed) => {
    expect(amountOfText(text, signed)).toBe(amount);
  });
});
