import { create } from "zustand";
import type { ProductRow } from "../../../core/records/product";

export type PickOrigin = "pos" | "catalog";

interface SearchState {
  text: string;
  /** Up to 10 rows of the latest search with more or fewer than one match. */
  results: ProductRow[];
  highlight: number;
  /** Where the last pick came from; decides where the focus goes afterwards. */
  origin: PickOrigin;
}

export const useProductSearch = create<SearchState>()(() => ({
  text: "",
  results: [],
  highlight: 0,
  origin: "pos",
}));

export function resultsOpen(): boolean {
  return useProductSearch.getState().results.length > 0;
}

export function clearResults(): void {
  useProductSearch.setState({ results: [], highlight: 0 });
}

export function moveHighlight(delta: number): void {
  const { results, highlight } = useProductSearch.getState();
  if (results.length === 0) return;
  useProductSearch.setState({
    highlight: Math.max(0, Math.min(results.length - 1, highlight + delta)),
  });
}
