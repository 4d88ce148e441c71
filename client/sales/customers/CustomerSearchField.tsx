import { UserRoundSearch } from "lucide-react";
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
import { SearchResults, resultsKeyDown } from "../ui/SearchResults";
import { CUSTOMER_RESULTS_LABEL } from "./texts";

/** The customer field: the chosen customer's name, or a search with its drop-down. */
export function CustomerSearchField() {
  const customer = useWorkStore((state) => state.customer);
  const text = useCustomerSearch((state) => state.text);
  const results = useCustomerSearch((state) => state.results);
  const highlight = useCustomerSearch((state) => state.highlight);
  const chosen = customer ? decodeCustomer(customer) : null;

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
          onKeyDown={(event) =>
            resultsKeyDown(event, results.length > 0, moveCustomerHighlight, () => {
              const row = results[highlight];
              if (row) chooseCustomer(row);
            })
          }
          onBlur={leaveCustomerSearch}
          onFocus={returnToCustomerSearch}
          aria-expanded={results.length > 0}
          aria-controls="customer-search-results"
        />
        {chosen && <kbd>{CUSTOMER_SEARCH_HINT}</kbd>}
      </label>
      <SearchResults
        id="customer-search-results"
        label={CUSTOMER_RESULTS_LABEL}
        testId="customer-results"
        rows={results}
        highlight={highlight}
        rowKey={(row, index) => `${String(row.id)}-${index}`}
        title={customerDisplayName}
        detail={(row) => row.address || row.phone}
        onHighlight={(index) => useCustomerSearch.setState({ highlight: index })}
        onPick={chooseCustomer}
      />
    </div>
  );
}
