import { ScanBarcode } from "lucide-react";
import { formatRupiah } from "../../core/format/rupiah";
import { productDisplayName } from "../../core/format/productName";
import { productPrice, type ProductRow } from "../../core/records/product";
import { PRODUCT_SEARCH_PLACEHOLDER } from "../../core/texts";
import { SEARCH_RESULTS_LABEL } from "../ui/texts";
import { SearchResults, resultsKeyDown } from "../ui/SearchResults";
import { addProductToCart } from "./pick/addProduct";
import { endTypedCode, setSearchText } from "./productSearch";
import { moveHighlight, useProductSearch } from "./state/searchState";

function resultKey(row: ProductRow, index: number): string {
  return `${String(row.id)}-${row.product_unit_code}-${index}`;
}

function pick(row: ProductRow | undefined) {
  if (row) void addProductToCart(row, "pos");
}

/** The scan field: typed text or a wedge scanner, with its drop-down of matches. */
export function ProductSearchField() {
  const text = useProductSearch((state) => state.text);
  const results = useProductSearch((state) => state.results);
  const highlight = useProductSearch((state) => state.highlight);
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
          onKeyDown={(event) => {
            if (results.length > 0) {
              resultsKeyDown(event, true, moveHighlight, () => pick(results[highlight]));
            } else if (
              event.key === "Enter" &&
              !event.repeat &&
              !event.nativeEvent.isComposing &&
              endTypedCode(event.currentTarget)
            ) {
              event.preventDefault();
            }
          }}
          aria-expanded={results.length > 0}
          aria-controls="product-search-results"
        />
      </label>
      <SearchResults
        id="product-search-results"
        label={SEARCH_RESULTS_LABEL}
        testId="product-results"
        rows={results}
        highlight={highlight}
        rowKey={resultKey}
        title={productDisplayName}
        detail={(row) =>
          `${row.code || row.product_code} · ${formatRupiah(productPrice(row) ?? 0, { gap: true })}`
        }
        onHighlight={(index) => useProductSearch.setState({ highlight: index })}
        onPick={pick}
      />
    </div>
  );
}
