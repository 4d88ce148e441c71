import { ScanBarcode } from "lucide-react";
import { useEffect, useRef, type KeyboardEvent } from "react";
import { formatAmount } from "../../core/format/amount";
import { productDisplayName } from "../../core/format/productName";
import type { ProductRow } from "../../core/records/product";
import { PRODUCT_SEARCH_PLACEHOLDER } from "../../core/texts";
import { SEARCH_RESULTS_LABEL } from "../texts";
import { addProductToCart } from "./addProduct";
import { setSearchText } from "./productSearch";
import { moveHighlight, useProductSearch } from "./searchState";

function resultKey(row: ProductRow, index: number): string {
  return `${String(row.id)}-${row.product_unit_code}-${index}`;
}

function resultPrice(row: ProductRow): number {
  return row.unit_price ?? row.price ?? 0;
}

function pick(row: ProductRow | undefined) {
  if (row) void addProductToCart(row, "pos");
}

/** The scan field: typed text or a wedge scanner, with its drop-down of matches. */
export function ProductSearchField() {
  const text = useProductSearch((state) => state.text);
  const results = useProductSearch((state) => state.results);
  const highlight = useProductSearch((state) => state.highlight);
  const listRef = useRef<HTMLUListElement>(null);

  useEffect(() => {
    listRef.current
      ?.querySelector<HTMLElement>('[aria-selected="true"]')
      ?.scrollIntoView({ block: "nearest" });
  }, [highlight, results]);

  // The key table leaves these keys to the field while results are open.
  function onKeyDown(event: KeyboardEvent<HTMLInputElement>) {
    if (results.length === 0) return;
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      moveHighlight(event.key === "ArrowDown" ? 1 : -1);
    } else if (event.key === "Enter" && !event.nativeEvent.isComposing) {
      event.preventDefault();
      // A held Enter adds the product once.
      if (!event.repeat) pick(results[highlight]);
    }
  }

  return (
    <div className="product-search">
      <label className="search-field">
        <ScanBarcode size={18} aria-hidden="true" />
        <input
          name="product-search"
          type="search"
          autoComplete="off"
          spellCheck={false}
          placeholder={PRODUCT_SEARCH_PLACEHOLDER}
          value={text}
          onChange={(event) => setSearchText(event.target.value)}
          onKeyDown={onKeyDown}
          aria-expanded={results.length > 0}
          aria-controls="product-search-results"
        />
      </label>
      {results.length > 0 && (
        <ul
          ref={listRef}
          id="product-search-results"
          className="search-results"
          role="listbox"
          aria-label={SEARCH_RESULTS_LABEL}
          data-testid="product-results"
        >
          {results.map((row, index) => (
            <li
              key={resultKey(row, index)}
              role="option"
              aria-selected={index === highlight}
              className={index === highlight ? "highlighted" : undefined}
              onMouseEnter={() => useProductSearch.setState({ highlight: index })}
              // Keeps the focus in the field, where the next scan is read.
              onMouseDown={(event) => event.preventDefault()}
              onClick={() => pick(row)}
            >
              <strong>{productDisplayName(row)}</strong>
              <span>{`${row.code || row.product_code} · Rp ${formatAmount(resultPrice(row))}`}</span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
