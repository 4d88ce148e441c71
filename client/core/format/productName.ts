import { readText } from "../records/read";

interface NamedProduct {
  id?: unknown;
  name?: unknown;
  product_name?: unknown;
  code?: unknown;
  product_code?: unknown;
}

/** The product's `name`, else `product_name`, `code`, `product_code`, else "Produk <id>". */
export function productDisplayName(product: NamedProduct | null | undefined): string {
  const source = product ?? {};
  for (const value of [source.name, source.product_name, source.code, source.product_code]) {
    const text = readText(value).trim();
    if (text !== "") return text;
  }
  const id = readText(source.id).trim();
  return id === "" ? "Produk" : `Produk ${id}`;
}
