import { AmountInput, amountOfText } from "../../core/ui/AmountInput";

interface Props {
  label: string;
  name: string;
  /** The text the owner keeps: "" for an empty field, "-" and digits for a signed one. */
  value: string;
  onChange: (text: string) => void;
  placeholder?: string;
  autoFocus?: boolean;
  /** A leading "-" may be typed: a counted drawer can be short. */
  signed?: boolean;
  /** Thousands shown with "."; the register's own fields show the bare digits. */
  grouped?: boolean;
}

/** A rupiah amount field of the register's and the expenses' dialogs. */
export function RegisterAmountField({
  label,
  name,
  value,
  onChange,
  placeholder,
  autoFocus,
  signed = false,
  grouped = false,
}: Props) {
  return (
    <label className="field">
      <span>{label}</span>
      <AmountInput
        name={name}
        autoFocus={autoFocus}
        placeholder={placeholder}
        signed={signed}
        grouped={grouped}
        // A "0" the owner holds stays visible; an empty field stays empty.
        showZero={value.trim() !== ""}
        value={amountOfText(value, signed)}
        onChange={(_amount, text) => onChange(text)}
      />
    </label>
  );
}
