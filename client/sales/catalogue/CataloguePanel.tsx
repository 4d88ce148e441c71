import { Star } from "lucide-react";
import {
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type KeyboardEvent,
} from "react";
import { formatAmount } from "../../core/format/amount";
import { formatRupiah } from "../../core/format/rupiah";
import { productDisplayName } from "../../core/format/productName";
import { closePanel } from "../../core/frame/windowChrome";
import { decodeProductRow, productPrice } from "../../core/records/product";
import { useSessionStore } from "../../core/state/session";
import { thumbnails, thumbnailUrl } from "../../core/store/thumbnails";
import { CloseButton } from "../../core/ui/CloseButton";
import { addProductToCart } from "../search/pick/addProduct";
import { productSearchField } from "../search/state/focus";
import type { CatalogList, RowNumber } from "./catalogList";
import { cardLetter, countColumns, moveInGrid, type GridKey } from "./catalogueModel";
import { setCatalogFilter, useCatalogue } from "./catalogueState";
import { FeaturedMenu } from "./FeaturedMenu";
import {
  CARD_TITLE_PREFIX,
  CATALOG_COUNT_SUFFIX,
  CATALOG_EMPTY,
  CATALOG_FILTER_PLACEHOLDER,
  CATALOG_HINT,
  CATALOG_LOADING,
  CATALOG_TITLE,
  STOCK_PREFIX,
} from "./texts";

/** Card width at least, gap and row height (card + gap), in CSS pixels. */
export const CARD_MIN_WIDTH = 132;
export const CARD_GAP = 10;
export const ROW_HEIGHT = 190;
/** Rows rendered above and below the view; pictures are asked for the same rows. */
const OVERSCAN_ROWS = 2;

type Row = Record<string, unknown>;

function pick(picked: Row | undefined) {
  const row = picked && decodeProductRow(picked);
  if (row) void addProductToCart(row, "catalog");
}

function Card({
  list,
  number,
  index,
  selected,
  host,
}: {
  list: CatalogList;
  number: RowNumber;
  index: number;
  selected: boolean;
  host: string;
}) {
  // Only the cards on screen are built as rows and read as products; the list keeps them packed.
  const row = useMemo(() => list.row(number), [list, number]);
  const product = useMemo(() => decodeProductRow(row), [row]);
  const name = productDisplayName(row);
  const featured = Number(row.featured) === 1;
  const url = thumbnailUrl(row, host);
  const [failed, setFailed] = useState(false);
  const src = url ? (thumbnails.get(url) ?? url) : "";
  return (
    <button
      type="button"
      className={`catalog-card${featured ? " catalog-featured" : ""}${selected ? " selected" : ""}`}
      title={`${CARD_TITLE_PREFIX}${name}`}
      data-index={index}
      data-product-id={String(row.id)}
      aria-selected={selected}
      tabIndex={-1}
      onMouseEnter={() => useCatalogue.setState({ selected: index })}
      onMouseDown={(event) => event.preventDefault()}
      onClick={() => pick(row)}
      onContextMenu={(event) => {
        event.preventDefault();
        const x = Math.min(event.clientX, window.innerWidth - 220);
        const y = Math.min(event.clientY, window.innerHeight - 70);
        useCatalogue.setState({ menu: { row, x, y } });
      }}
    >
      <span className="catalog-thumb">
        <span className="catalog-letter">{cardLetter(row)}</span>
        {src && !failed && (
          <img src={src} alt="" loading="lazy" decoding="async" onError={() => setFailed(true)} />
        )}
      </span>
      <span className="catalog-name">
        {featured && <Star size={12} aria-hidden="true" className="catalog-star" />}
        {name}
      </span>
      <span className="catalog-price">
        {formatRupiah((product && productPrice(product)) ?? 0, { gap: true })}
      </span>
      <span className="catalog-stock">
        {STOCK_PREFIX}
        {formatAmount(product?.available_stock ?? product?.quantity ?? 0)}
      </span>
    </button>
  );
}

/** The grid's columns from the cards on screen: those on the first rendered card's row. */
function renderedColumns(grid: HTMLElement | null, fallback: number): number {
  if (!grid) return fallback;
  const cards = grid.querySelectorAll<HTMLElement>(".catalog-card");
  if (cards.length === 0) return fallback;
  const tops: number[] = [];
  for (const card of cards) {
    tops.push(card.getBoundingClientRect().top);
    if (tops.length > 64) break;
  }
  return countColumns(tops);
}

/** The product catalogue side panel: only the rows near the view are rendered. */
export function CataloguePanel() {
  const shown = useCatalogue((state) => state.shown);
  const filter = useCatalogue((state) => state.filter);
  const selected = useCatalogue((state) => state.selected);
  const loading = useCatalogue((state) => state.loading);
  const toTop = useCatalogue((state) => state.toTop);
  const host = useSessionStore((state) => state.session?.host ?? "");
  useSyncExternalStore(thumbnails.subscribe, thumbnails.version);

  const scrollRef = useRef<HTMLDivElement>(null);
  const gridRef = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ top: 0, height: 600, width: 400 });

  useLayoutEffect(() => {
    const element = scrollRef.current;
    if (!element) return;
    const measure = () =>
      setView({
        top: element.scrollTop,
        height: element.clientHeight,
        width: element.clientWidth,
      });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  const columns = Math.max(1, Math.floor((view.width + CARD_GAP) / (CARD_MIN_WIDTH + CARD_GAP)));
  const rowCount = Math.ceil(shown.length / columns);
  const firstRow = Math.max(0, Math.floor(view.top / ROW_HEIGHT) - OVERSCAN_ROWS);
  const lastRow = Math.min(
    rowCount - 1,
    Math.ceil((view.top + view.height) / ROW_HEIGHT) + OVERSCAN_ROWS,
  );
  const first = firstRow * columns;
  const end = (lastRow + 1) * columns;
  const visible = useMemo(() => {
    const numbers: RowNumber[] = [];
    for (let n = first; n < Math.min(end, shown.length); n += 1) numbers.push(shown.numberAt(n));
    return numbers;
  }, [shown, first, end]);
  const list = shown.list;
  // Keys that follow the product, not its place: a card that stays on screen
  // while the filter changes keeps its element and its decoded picture.
  const keys = useMemo(() => {
    const seen = new Map<string, number>();
    return visible.map((number) => {
      const id = String(list.field(number, "id"));
      const key = `${id}-${String(list.field(number, "product_unit_code") ?? "")}`;
      const count = seen.get(key) ?? 0;
      seen.set(key, count + 1);
      return count === 0 ? key : `${key}-${count}`;
    });
  }, [list, visible]);

  // Pictures only for the cards near the view.
  useEffect(() => {
    if (!host || visible.length === 0) return;
    void thumbnails.want(
      host,
      visible.map((number) =>
        thumbnailUrl(
          { image_url: list.field(number, "image_url"), image: list.field(number, "image") },
          host,
        ),
      ),
    );
  }, [host, list, visible]);

  // The selected card is scrolled into view, rendered or not.
  useEffect(() => {
    const element = scrollRef.current;
    if (!element || shown.length === 0) return;
    const row = Math.floor(selected / columns);
    const top = row * ROW_HEIGHT;
    if (top < element.scrollTop) element.scrollTop = top;
    else if (top + ROW_HEIGHT > element.scrollTop + element.clientHeight) {
      element.scrollTop = top + ROW_HEIGHT - element.clientHeight;
    }
  }, [selected, columns, shown.length]);

  useEffect(() => {
    if (toTop > 0) scrollRef.current?.scrollTo({ top: 0, behavior: "smooth" });
  }, [toTop]);

  function onKeyDown(event: KeyboardEvent<HTMLInputElement>) {
    if (event.key === "Enter" && !event.nativeEvent.isComposing) {
      event.preventDefault();
      // A held Enter adds the card once.
      if (!event.repeat) pick(shown.row(selected));
      return;
    }
    if (!["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown"].includes(event.key)) return;
    event.preventDefault();
    const cols = renderedColumns(gridRef.current, columns);
    useCatalogue.setState({
      selected: moveInGrid(selected, event.key as GridKey, cols, shown.length),
    });
  }

  function close() {
    closePanel();
    productSearchField()?.focus();
  }

  let body;
  if (loading && shown.length === 0) body = <p className="catalog-note">{CATALOG_LOADING}</p>;
  else if (shown.length === 0) body = <p className="catalog-note">{CATALOG_EMPTY}</p>;
  else {
    body = (
      <div className="catalog-spacer" style={{ height: rowCount * ROW_HEIGHT }}>
        <div
          ref={gridRef}
          className="catalog-grid"
          data-testid="catalog-grid"
          style={{
            transform: `translateY(${firstRow * ROW_HEIGHT}px)`,
            gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))`,
            gridAutoRows: ROW_HEIGHT - CARD_GAP,
            gap: CARD_GAP,
          }}
        >
          {visible.map((number, offset) => (
            <Card
              key={keys[offset]}
              list={list}
              number={number}
              index={first + offset}
              selected={first + offset === selected}
              host={host}
            />
          ))}
        </div>
      </div>
    );
  }

  return (
    <aside
      className="side-panel catalog-panel"
      aria-label={CATALOG_TITLE}
      data-testid="catalog-panel"
    >
      <header className="side-panel-header">
        <div>
          <h2>{CATALOG_TITLE}</h2>
          <span className="catalog-count">{`${shown.length}${CATALOG_COUNT_SUFFIX}`}</span>
          <p className="catalog-hint">{CATALOG_HINT}</p>
        </div>
        <CloseButton onClick={close} />
      </header>
      <div className="catalog-filter">
        <input
          name="catalog-search"
          type="search"
          autoComplete="off"
          spellCheck={false}
          placeholder={CATALOG_FILTER_PLACEHOLDER}
          value={filter}
          onChange={(event) => setCatalogFilter(event.target.value)}
          onKeyDown={onKeyDown}
        />
      </div>
      {loading && shown.length > 0 && (
        <p className="catalog-note catalog-refreshing" role="status">
          {CATALOG_LOADING}
        </p>
      )}
      <div
        ref={scrollRef}
        className="catalog-scroll"
        onScroll={(event) => {
          const element = event.currentTarget;
          setView({
            top: element.scrollTop,
            height: element.clientHeight,
            width: element.clientWidth,
          });
        }}
      >
        {body}
      </div>
      <FeaturedMenu />
    </aside>
  );
}
