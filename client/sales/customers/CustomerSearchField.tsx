import { UserRoundSearch } from "lucide-react";
import { useEffect, useRef, type KeyboardEvent } from "react";
import { customerDisplayName, decodeCustomer } from "../../core/records";
import { useWorkStore } from "../../core/state/work";
import { CUSTOMER_SEARCH_HINT, CUSTOMER_SEARCH_PLACEHOLDER } from "../../core/texts";
import {
  chooseCustomer,
  leaveCustomerSearch,
  moveCustomerHighlight,
  returnToCustomerSearch,
  typeCustomerText,
  useCustomerSearch,
} from "./customerSearch";
import { CUSTOMER_RESULTS_LABEL } from "./texts";

/** The customer field: the chosen customer's name, or a search with its drop-down. */
export function CustomerSearchField() {
  const customer = useWorkStore((state) => state.customer);
  const text = useCustomerSearch((state) => state.text);
  const results = useCustomerSearch((state) => state.results);
  const highlight = useCustomerSearch((state) => state.highlight);
  const listRef = useRef<HTMLUListElement>(null);
  const chosen = customer ? decodeCustomer(customer) : null;

  useEffect(() => {
    listRef.current
      ?.querySelector<HTMLElement>('[aria-selected="true"]')
      ?.scrollIntoView({ block: "nearest" });
  }, [highlight, results]);

  function onKeyDown(event: KeyboardEvent<HTMLInputElement>) {
    if (results.length === 0) return;
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      moveCustomerHighlight(event.key === "ArrowDown" ? 1 : -1);
    } else if (event.key === "Enter" && !event.nativeEvent.isComposing) {
      event.preventDefault();
      const row = results[highlight];
      if (row) chooseCustomer(row);
    }
  }

  return (
    <div className="customer-search">
      <label className="search-field">
        <UserRoundSearch size={18} aria-hidden="true" />
        <input
          name="customer-search"
          type="search"
          autoComplete="off"
          spellCheck={false}
          placeholder={CUSTOMER_SEARCH_PLACEHOLDER}
          value={chosen ? customerDisplayName(chosen) : text}
          onChange={(event) => typeCustomerText(event.target.value)}
          onKeyDown={onKeyDown}
          onBlur={leaveCustomerSearch}
          onFocus={returnToCustomerSearch}
          aria-expanded={results.length > 0}
          aria-controls="customer-search-results"
        />
        {chosen && <kbd>{CUSTOMER_SEARCH_HINT}</kbd>}
      </label>
      {results.length > 0 && (
        <ul
          ref={listRef}
          id="customer-search-results"
          className="search-results"
          role="listbox"
          aria-label={CUSTOMER_RESULTS_LABEL}
          data-testid="customer-results"
        >
          {results.map((row, index) => (
            <li
              key={`${String(row.id)}-${index}`}
              role="option"
              aria-selected={index === highlight}
              className={index === highlight ? "highlighted" : undefined}
              onMouseEnter={() => useCustomerSearch.setState({ highlight: index })}
              onMouseDown={(event) => event.preventDefault()}
              onClick={() => chooseCustomer(row)}
            >
              <strong>{customerDisplayName(row)}</strong>
              <span>{row.address || row.phone}</span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
