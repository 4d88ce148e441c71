import { useEffect, useRef, type KeyboardEvent } from "react";

interface Props<Row> {
  id: string;
  label: string;
  testId: string;
  rows: readonly Row[];
  highlight: number;
  rowKey: (row: Row, index: number) => string;
  title: (row: Row) => string;
  detail: (row: Row) => string | undefined;
  onHighlight: (index: number) => void;
  onPick: (row: Row) => void;
}

/** The drop-down of a search field's matches; the focus never leaves the field. */
export function SearchResults<Row>({
  id,
  label,
  testId,
  rows,
  highlight,
  rowKey,
  title,
  detail,
  onHighlight,
  onPick,
}: Props<Row>) {
  const listRef = useRef<HTMLUListElement>(null);

  useEffect(() => {
    listRef.current
      ?.querySelector<HTMLElement>('[aria-selected="true"]')
      ?.scrollIntoView({ block: "nearest" });
  }, [highlight, rows]);

  if (rows.length === 0) return null;
  return (
    <ul
      ref={listRef}
      id={id}
      className="search-results"
      role="listbox"
      aria-label={label}
      data-testid={testId}
    >
      {rows.map((row, index) => (
        <li
          key={rowKey(row, index)}
          role="option"
          aria-selected={index === highlight}
          className={index === highlight ? "highlighted" : undefined}
          onMouseEnter={() => onHighlight(index)}
          // Keeps the focus in the field, where the next scan is read.
          onMouseDown={(event) => event.preventDefault()}
          onClick={() => onPick(row)}
        >
          <strong>{title(row)}</strong>
          <span>{detail(row)}</span>
        </li>
      ))}
    </ul>
  );
}

/**
 * The field's own keys while its matches are open (the key table leaves them
 * to it): the arrows move the highlight and Enter picks it.
 */
export function resultsKeyDown(
  event: KeyboardEvent<HTMLInputElement>,
  open: boolean,
  move: (step: 1 | -1) => void,
  pickHighlighted: () => void,
): void {
  if (!open) return;
  if (event.key === "ArrowDown" || event.key === "ArrowUp") {
    event.preventDefault();
    move(event.key === "ArrowDown" ? 1 : -1);
  } else if (event.key === "Enter" && !event.nativeEvent.isComposing) {
    event.preventDefault();
    // A held Enter picks once.
    if (!event.repeat) pickHighlighted();
  }
}
