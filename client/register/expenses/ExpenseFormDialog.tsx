import { useConfigStore } from "../../core/state/config";
import { Modal } from "../../core/ui/Modal";
import { OutsideWorkArea } from "../../core/ui/OutsideWorkArea";
import { RegisterAmountField } from "../ui/RegisterAmountField";
import { RegisterDialogFooter } from "../ui/RegisterDialogFooter";
import { EXPENSE_FORM_LAYER } from "./expenseKeys";
import { isWageCategory } from "./expenseModel";
import { closeExpenseForm, saveExpense, setExpenseField, useExpenses } from "./expenseState";
import * as T from "./texts";

/** "Tambah Pengeluaran": Enter saves through the key table. */
export function ExpenseFormDialog() {
  const open = useExpenses((state) => state.formOpen);
  const form = useExpenses((state) => state.form);
  const choices = useExpenses((state) => state.choices);
  const saving = useExpenses((state) => state.saving);
  const methods = useConfigStore((state) => state.paymentMethods);
  if (!open) return null;
  const wage = isWageCategory(form.categoryId);
  return (
    <OutsideWorkArea>
      <Modal
        title={T.FORM_TITLE}
        name={EXPENSE_FORM_LAYER}
        testId="expense-form"
        className="expense-form"
        onClose={closeExpenseForm}
        closeDisabled={saving}
      >
        <div className="modal-body">
          <label className="field">
            <span>{T.FIELD_REFERENCE}</span>
            <input
              name="expense-reference"
              autoComplete="off"
              placeholder={T.REFERENCE_HINT}
              value={form.reference}
              onChange={(event) => setExpenseField("reference", event.target.value)}
            />
          </label>
          <label className="field">
            <span>{T.FIELD_DATE}</span>
            <input
              name="expense-date"
              type="datetime-local"
              value={form.date}
              onChange={(event) => setExpenseField("date", event.target.value)}
            />
          </label>
          <label className="field">
            <span>{T.FIELD_CATEGORY}</span>
            <select
              name="expense-category"
              value={form.categoryId}
              onChange={(event) => setExpenseField("categoryId", event.target.value)}
            >
              <option value="">{T.CHOOSE_CATEGORY}</option>
              {choices.categories.map((choice) => (
                <option key={choice.value} value={choice.value}>
                  {choice.label}
                </option>
              ))}
            </select>
          </label>
          <label className="field">
            <span>{T.FIELD_WAREHOUSE}</span>
            <select
              name="expense-warehouse"
              value={form.warehouseId}
              onChange={(event) => setExpenseField("warehouseId", event.target.value)}
            >
              <option value="">{T.CHOOSE_WAREHOUSE}</option>
              {choices.warehouses.map((choice) => (
                <option key={choice.value} value={choice.value}>
                  {choice.label}
                </option>
              ))}
            </select>
          </label>
          <RegisterAmountField
            label={T.FIELD_AMOUNT}
            name="expense-amount"
            autoFocus
            placeholder={T.AMOUNT_HINT}
            grouped
            value={form.amount}
            onChange={(text) => setExpenseField("amount", text)}
          />
          <label className="field">
            <span>{T.FIELD_PAID_BY}</span>
            <select
              name="expense-paid-by"
              value={form.paidBy}
              onChange={(event) => setExpenseField("paidBy", event.target.value)}
            >
              {methods.map((method) => (
                <option key={method.value} value={method.value}>
                  {method.label}
                </option>
              ))}
            </select>
          </label>
          {wage ? (
            <label className="field">
              <span>{T.FIELD_EMPLOYEE}</span>
              <select
                name="expense-employee"
                value={form.note}
                onChange={(event) => setExpenseField("note", event.target.value)}
              >
                <option value="">{T.CHOOSE_EMPLOYEE}</option>
                {choices.employees.map((name) => (
                  <option key={name} value={name}>
                    {name}
                  </option>
                ))}
              </select>
              <small className="field-hint">{T.EMPLOYEE_HINT}</small>
            </label>
          ) : (
            <label className="field">
              <span>{T.FIELD_NOTE}</span>
              <textarea
                name="expense-note"
                rows={2}
                placeholder={T.NOTE_HINT}
                value={form.note}
                onChange={(event) => setExpenseField("note", event.target.value)}
              />
            </label>
          )}
          <RegisterDialogFooter
            busy={saving}
            busyLabel={T.SAVING}
            cancelLabel={T.CANCEL}
            onCancel={closeExpenseForm}
            submitLabel={T.SAVE}
            onSubmit={saveExpense}
          />
        </div>
      </Modal>
    </OutsideWorkArea>
  );
}
