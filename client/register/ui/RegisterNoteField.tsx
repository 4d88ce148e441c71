import * as T from "../texts";

interface Props {
  name: string;
  placeholder: string;
  value: string;
  onChange: (text: string) => void;
}

/** The optional note of the register's open and add-cash dialogs. */
export function RegisterNoteField({ name, placeholder, value, onChange }: Props) {
  return (
    <label className="field">
      <span>{T.OPTIONAL_NOTE_LABEL}</span>
      <input
        name={name}
        autoComplete="off"
        placeholder={placeholder}
        value={value}
        onChange={(event) => onChange(event.target.value)}
      />
    </label>
  );
}
