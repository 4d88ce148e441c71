import { create } from "zustand";
import { createCustomer, getCustomerFormConfig } from "../../core/api/customers";
import type { Session } from "../../core/api";
import { asRecord, type Answer } from "../../core/api/envelope";
import { KEY_PREFIX } from "../../core/api/idempotency";
import { KeptKey } from "../../core/api/keptKey";
import { decodeCustomerFormConfig, type CustomerFormConfig } from "../../core/records/customer";
import { showToast } from "../../core/state/chrome";
import { currentSession, stillCurrent } from "../../core/state/currentSession";
import { useWorkStore } from "../../core/state/work";
import { clearCustomerSearch } from "./customerSearch";
import { isValidPhone, normalizePhone } from "./phone";
import {
  CUSTOMER_CREATE_FAILED,
  CUSTOMER_CREATED,
  CUSTOMER_FORM_CONFIG_FAILED,
  CUSTOMER_PHONE_RULE,
  CUSTOMER_REQUIRED,
} from "./texts";
import { answerText } from "../../core/api/failure";
import { offlineRefusal } from "../../core/status/offline";
import { failureText } from "../../core/api/failure";

/** The form's fields in the order they are shown and sent, all text. */
export const FORM_FIELDS = [
  "company",
  "name",
  "phone",
  "email",
  "address",
  "city",
  "payment_term",
  "customer_group",
  "price_group",
] as const;
export type FormField = (typeof FORM_FIELDS)[number];
export type CustomerFields = Record<FormField, string>;

const REQUIRED: readonly FormField[] = ["company", "name", "phone", "address", "city"];

export function emptyFields(): CustomerFields {
  const fields = Object.fromEntries(FORM_FIELDS.map((field) => [field, ""])) as CustomerFields;
  fields.payment_term = "0";
  return fields;
}

interface FormState {
  open: boolean;
  fields: CustomerFields;
  config: CustomerFormConfig;
  saving: boolean;
  error: string;
}

export const useCustomerForm = create<FormState>()(() => ({
  open: false,
  fields: emptyFields(),
  config: decodeCustomerFormConfig({}),
  saving: false,
  error: "",
}));

/** The groups a new customer gets: the configuration's defaults, else the first group, else 1 and 6. */
export function groupDefaults(
  config: CustomerFormConfig,
): Pick<CustomerFields, "customer_group" | "price_group"> {
  const { defaults } = config;
  return {
    customer_group: defaults.customer_group || config.first_customer_group || "1",
    price_group: defaults.price_group || config.first_price_group || "6",
  };
}

/** The text refusing a form before it is sent, or null when it may be sent. */
export function validateFields(fields: CustomerFields): string | null {
  if (REQUIRED.some((field) => fields[field].trim() === "")) return CUSTOMER_REQUIRED;
  if (!isValidPhone(fields.phone)) return CUSTOMER_PHONE_RULE;
  return null;
}

/** The field's value as the form keeps it: the phone normalized, the term digits only. */
export function fieldValue(field: FormField, value: string): string {
  if (field === "phone") return normalizePhone(value);
  if (field === "payment_term") return value.replace(/\D/g, "");
  return value;
}

export interface CustomerFormDeps {
  getCustomerFormConfig(session: Session): Promise<Answer>;
  createCustomer(session: Session, record: Record<string, string>, key: string): Promise<Answer>;
}

export const customerFormDeps: CustomerFormDeps = { getCustomerFormConfig, createCustomer };

/** Kept while the form is unchanged: a retry after a lost answer creates one customer. */
export const createKey = new KeptKey(KEY_PREFIX.customer, { session: "keepOnReauth" });

export function openCustomerForm(deps: CustomerFormDeps = customerFormDeps): void {
  useCustomerForm.setState({ open: true, error: "" });
  const session = currentSession();
  if (!session) return;
  deps.getCustomerFormConfig(session).then(
    (answer) => {
      if (!stillCurrent(session)) return;
      const config = decodeCustomerFormConfig(answer);
      const { fields } = useCustomerForm.getState();
      useCustomerForm.setState({ config, fields: { ...fields, ...groupDefaults(config) } });
    },
    (failure: unknown) => {
      if (stillCurrent(session))
        showToast(failureText(failure, CUSTOMER_FORM_CONFIG_FAILED, { hostText: false }));
    },
  );
}

export function closeCustomerForm(): void {
  useCustomerForm.setState({ open: false, error: "" });
}

export function setCustomerField(field: FormField, value: string): void {
  const { fields } = useCustomerForm.getState();
  useCustomerForm.setState({ fields: { ...fields, [field]: fieldValue(field, value) } });
}

/** The chosen customer from a create answer: `data`'s values, else the form's. */
export function createdCustomer(answer: Answer, fields: CustomerFields): Record<string, unknown> {
  const data = asRecord(answer.data);
  const pick = (field: "name" | "company" | "phone" | "address" | "payment_term") =>
    data[field] ?? fields[field];
  return {
    id: data.id ?? answer.id,
    name: pick("name"),
    company: pick("company"),
    phone: pick("phone"),
    address: pick("address"),
    payment_term: pick("payment_term"),
  };
}

/** Saves the form; a refused or lost attempt keeps the dialog, its fields and its key. */
export async function saveCustomerForm(deps: CustomerFormDeps = customerFormDeps): Promise<void> {
  const state = useCustomerForm.getState();
  if (state.saving) return;
  const refusal = validateFields(state.fields);
  if (refusal) {
    useCustomerForm.setState({ error: refusal });
    return;
  }
  const session = currentSession();
  if (!session) return;
  const offline = offlineRefusal();
  if (offline) {
    useCustomerForm.setState({ error: offline });
    return;
  }
  const fields = state.fields;
  const record: Record<string, string> = {};
  for (const field of FORM_FIELDS) record[field] = fields[field];
  record.validate_phone_unique = "1";
  record.limit_hutang = state.config.defaults.limit_hutang || "50000";
  // The same form sent again is the same request: the backend sees one customer.
  const key = createKey.keyFor(record);
  useCustomerForm.setState({ saving: true, error: "" });
  try {
    const answer = await deps.createCustomer(session, record, key);
    if (answer.success !== true) throw new Error(answerText(answer) ?? CUSTOMER_CREATE_FAILED);
    createKey.drop();
    if (!stillCurrent(session)) return;
    useWorkStore.getState().setCustomer(createdCustomer(answer, fields));
    clearCustomerSearch();
    useCustomerForm.setState({ open: false, fields: emptyFields(), error: "" });
    showToast(CUSTOMER_CREATED);
  } catch (failure) {
    if (stillCurrent(session)) {
      useCustomerForm.setState({
        error: failureText(failure, CUSTOMER_CREATE_FAILED, { hostText: false }),
      });
    }
  } finally {
    useCustomerForm.setState({ saving: false });
  }
}

/** A shop change or sign-out forgets a half-typed form of the old shop. */
export function resetCustomerForm(): void {
  useCustomerForm.setState({
    open: false,
    fields: emptyFields(),
    config: decodeCustomerFormConfig({}),
    error: "",
  });
}
