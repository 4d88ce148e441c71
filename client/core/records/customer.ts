import { isRecord } from "../api/envelope";
import { readId, readList, readRecord, readText, type Id } from "./read";

/** A customer as the sales screens hold it; one without an id counts as none. */
export interface Customer {
  id: Id;
  /** Company or shop name, shown first when present. */
  company: string;
  name: string;
  /** Display text some search rows carry instead of a name. */
  text: string;
  phone: string;
  address: string;
  /** Payment term in days, as text ("" when none). */
  payment_term: string;
}

/** A customer, or null for anything without an id (which counts as no customer). */
export function decodeCustomer(value: unknown): Customer | null {
  if (!isRecord(value)) return null;
  const id = readId(value.id);
  if (id === null) return null;
  return {
    id,
    company: readText(value.company),
    name: readText(value.name),
    text: readText(value.text),
    phone: readText(value.phone),
    address: readText(value.address),
    payment_term: readText(value.payment_term),
  };
}

export function decodeCustomers(value: unknown): Customer[] {
  return readList(value, decodeCustomer);
}

/** `company`, else `name`, else `text` ("" when it has none). */
export function customerDisplayName(customer: Partial<Customer> | null | undefined): string {
  if (!customer) return "";
  return customer.company || customer.name || customer.text || "";
}

/** What the new-customer form reads of its configuration ("" where nothing was sent). */
export interface CustomerFormConfig {
  defaults: { customer_group: string; price_group: string; limit_hutang: string };
  /** The id of the first of `customer_groups`. */
  first_customer_group: string;
  /** The id of the first of `price_groups`. */
  first_price_group: string;
}

function firstId(list: unknown): string {
  return Array.isArray(list) && isRecord(list[0]) ? readText(list[0].id) : "";
}

export function decodeCustomerFormConfig(value: unknown): CustomerFormConfig {
  const config = readRecord(value);
  const defaults = readRecord(config.defaults);
  return {
    defaults: {
      customer_group: readText(defaults.customer_group),
      price_group: readText(defaults.price_group),
      limit_hutang: readText(defaults.limit_hutang),
    },
    first_customer_group: firstId(config.customer_groups),
    first_price_group: firstId(config.price_groups),
  };
}
