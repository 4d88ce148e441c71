import { type InputHTMLAttributes, useLayoutEffect, useRef, useState } from "react";
import { formatAmount } from "../format/amount";
import { digitsOnly, editRupiahInput, parseRupiahInput } from "../format/rupiahInput";

type NativeProps = Omit<
  InputHTMLAttributes<HTMLInputElement>,
  "value" | "onChange" | "type" | "inputMode"
>;

export interface AmountInputProps extends NativeProps {
  /** The amount held by the owner. */
  value: number;
  /** Every edit: the amount, and the text as shown ("" for an empty field). */
  onChange(value: number, text: string): void;
  /** An amount of 0 from the owner shows as "0"; otherwise the field stays empty. */
  showZero?: boolean;
  /** A leading "-" may be typed. */
  signed?: boolean;
  /** Focusing the field selects what it holds, so the next keystroke replaces it. */
  selectOnFocus?: boolean;
  /** Thousands shown with "."; the register's fields show the bare digits instead. */
  grouped?: boolean;
}

interface Shown {
  text: string;
  value: number;
}

function textFor(value: number, showZero: boolean, grouped: boolean): string {
  if (value === 0 && !showZero) return "";
  const text = formatAmount(value);
  return grouped ? text : text.replace(/\./g, "");
}

function readSigned(raw: string, signed: boolean): { negative: boolean; rest: string } {
  const trimmed = raw.trimStart();
  if (signed && trimmed.startsWith("-")) return { negative: true, rest: trimmed.slice(1) };
  return { negative: false, rest: raw };
}

/**
 * Every rupiah amount field: digits only, grouped by thousands as they are typed,
 * the caret kept after the digits it followed (typing into the middle of
 * "1.250.000" does not throw it to the end).
 */
export function AmountInput({
  value,
  onChange,
  showZero = false,
  signed = false,
  selectOnFocus = false,
  grouped = true,
  onFocus,
  ...native
}: AmountInputProps) {
  const input = useRef<HTMLInputElement>(null);
  const caret = useRef<number | null>(null);
  const [shown, setShown] = useState<Shown>(() => ({
    text: textFor(value, showZero, grouped),
    value,
  }));

  // The owner changed the amount itself (a quick-cash button, a reset): show that.
  const current =
    shown.value === value ? shown : { text: textFor(value, showZero, grouped), value };
  if (current !== shown) setShown(current);

  useLayoutEffect(() => {
    const at = caret.current;
    caret.current = null;
    const field = input.current;
    if (at === null || !field || field.ownerDocument.activeElement !== field) return;
    field.setSelectionRange(at, at);
  });

  const edit = (raw: string, at: number, inputType?: string) => {
    const { negative, rest } = readSigned(raw, signed);
    const offset = raw.length - rest.length;
    const oldRest = readSigned(shown.text, signed).rest;
    const edited = editRupiahInput(oldRest, rest, at - offset, inputType);
    const body = grouped ? edited.text : digitsOnly(edited.text);
    const bodyCaret = grouped
      ? edited.caret
      : digitsOnly(edited.text.slice(0, edited.caret)).length;
    const sign = negative ? "-" : "";
    const text = sign + body;
    const amount = negative ? -edited.value : edited.value;
    caret.current = bodyCaret + sign.length;
    setShown({ text, value: amount === 0 ? 0 : amount });
    onChange(amount === 0 ? 0 : amount, text);
  };

  return (
    <input
      {...native}
      ref={input}
      inputMode="numeric"
      autoComplete="off"
      value={current.text}
      onFocus={(event) => {
        if (selectOnFocus) event.currentTarget.select();
        onFocus?.(event);
      }}
      onChange={(event) => {
        const target = event.target;
        const native = event.nativeEvent as InputEvent;
        edit(target.value, target.selectionStart ?? target.value.length, native.inputType);
      }}
    />
  );
}

/** What an amount field's text reads as, for owners that keep the text. */
export function amountOfText(text: string, signed = false): number {
  const { negative, rest } = readSigned(text, signed);
  const { value } = parseRupiahInput(rest);
  return negative && value !== 0 ? -value : value;
}
