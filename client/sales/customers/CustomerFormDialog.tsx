import { Modal } from "../../core/ui/Modal";
import { OutsideWorkArea } from "../../core/ui/OutsideWorkArea";
import {
  closeCustomerForm,
  saveCustomerForm,
  setCustomerField,
  useCustomerForm,
  type FormField,
} from "./customerForm";
import {
  CANCEL,
  CUSTOMER_FORM_TITLE,
  FIELD_ADDRESS,
  FIELD_CITY,
  FIELD_COMPANY,
  FIELD_EMAIL,
  FIELD_NAME,
  FIELD_PAYMENT_TERM,
  FIELD_PHONE,
  FIELD_PHONE_PLACEHOLDER,
  SAVE_CUSTOMER,
  SAVING,
} from "./texts";

export const CUSTOMER_FORM_LAYER = "customer-form";

const SHOWN: ReadonlyArray<{
  field: FormField;
  label: string;
  placeholder?: string;
  wide?: boolean;
  inputMode?: "numeric" | "tel" | "email";
}> = [
  { field: "company", label: FIELD_COMPANY },
  { field: "name", label: FIELD_NAME },
  { field: "phone", label: FIELD_PHONE, placeholder: FIELD_PHONE_PLACEHOLDER, inputMode: "tel" },
  { field: "email", label: FIELD_EMAIL, inputMode: "email" },
  { field: "address", label: FIELD_ADDRESS, wide: true },
  { field: "city", label: FIELD_CITY },
  { field: "payment_term", label: FIELD_PAYMENT_TERM, inputMode: "numeric" },
];

/** "Tambah Customer": Enter saves through the key table; the groups travel unseen. */
export function CustomerFormDialog() {
  const open = useCustomerForm((state) => state.open);
  const fields = useCustomerForm((state) => state.fields);
  const saving = useCustomerForm((state) => state.saving);
  const error = useCustomerForm((state) => state.error);
  if (!open) return null;
  return (
    <OutsideWorkArea>
      <Modal
        title={CUSTOMER_FORM_TITLE}
        name={CUSTOMER_FORM_LAYER}
        testId="customer-form"
        className="customer-form"
        onClose={closeCustomerForm}
      >
        <form
          className="modal-body customer-form-grid"
          onSubmit={(event) => {
            event.preventDefault();
            void saveCustomerForm();
          }}
        >
          {SHOWN.map(({ field, label, placeholder, wide, inputMode }) => (
            <label key={field} className={wide ? "field wide" : "field"}>
              <span>{label}</span>
              <input
                name={`customer-${field}`}
                value={fields[field]}
                placeholder={placeholder}
                inputMode={inputMode}
                autoComplete="off"
                autoFocus={field === "company"}
                onChange={(event) => setCustomerField(field, event.target.value)}
              />
            </label>
          ))}
          {error && (
            <p className="error-box wide" role="alert">
              {error}
            </p>
          )}
          <div className="modal-actions wide">
            <button type="button" className="secondary" onClick={closeCustomerForm}>
              {CANCEL}
            </button>
            <button type="submit" className="primary" data-confirm="1" disabled={saving}>
              {saving ? SAVING : SAVE_CUSTOMER}
            </button>
          </div>
        </form>
      </Modal>
    </OutsideWorkArea>
  );
}
