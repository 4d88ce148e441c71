import {
  ADD_MODE_DIRECT,
  ADD_MODE_DIRECT_HINT,
  ADD_MODE_EDIT,
  ADD_MODE_EDIT_HINT,
  ADD_MODE_HEADING,
} from "../ui/texts";
import { addSettingsSection } from "../../core/ui/settingsSections";
import { setAddProductMode, useAddProductMode, type AddProductMode } from "./pick/addProductMode";

const CHOICES: Array<{ mode: AddProductMode; label: string; hint: string }> = [
  { mode: "direct", label: ADD_MODE_DIRECT, hint: ADD_MODE_DIRECT_HINT },
  { mode: "edit", label: ADD_MODE_EDIT, hint: ADD_MODE_EDIT_HINT },
];

/** The add-product mode, for the settings panel: applies at once and is stored immediately. */
export function AddProductModeSetting() {
  const mode = useAddProductMode((state) => state.mode);
  return (
    <fieldset className="add-mode-setting">
      <legend>{ADD_MODE_HEADING}</legend>
      {CHOICES.map((choice) => (
        <label key={choice.mode} className="check">
          <input
            type="radio"
            name="add-product-mode"
            value={choice.mode}
            checked={mode === choice.mode}
            onChange={() => setAddProductMode(choice.mode)}
          />
          <span>
            <strong>{choice.label}</strong>
            <small className="muted">{choice.hint}</small>
          </span>
        </label>
      ))}
    </fieldset>
  );
}

/** Shows the choice first in the settings panel; returns a function that removes it. */
export function showAddProductModeSetting(): () => void {
  return addSettingsSection({ order: 10, key: "add-product-mode", Section: AddProductModeSetting });
}
