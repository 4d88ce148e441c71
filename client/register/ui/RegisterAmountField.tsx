import { keepDigits } from "../registerModel";

interface Props {
  label: string;
  name: string;
  /** What the field shows; the owner decides whether it is grouped. */
  value: string;
  onChange: (text: string) => void;
  placeholder?: string;
  autoFocus?: boolean;
  /** Which characters a keystroke may leave; digits only unless told. */
  keep?: (text: string) => string;
}

/** A rupiah amount field of the register's and the expenses' dialogs. */
export function RegisterAmountField({
  label,
  name,
  value,
  onChange,
  placeholder,
  autoFocus,
  keep = keepDigits,
}: Props) {
  return (
    <label className="field">
      <span>{label}</span>
      <input
        name={name}
        inputMode="numeric"
        autoComplete="off"
        autoFocus={autoFocus}
        placeholder={placeholder}
        value={value}
        onChange={(event) => onChange(keep(event.target.value))}
      />
    </label>
  );
}
