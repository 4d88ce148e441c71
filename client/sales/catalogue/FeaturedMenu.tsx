import { useEffect, useLayoutEffect, useRef } from "react";
import { closeLayer } from "../../core/ui/dialogs/focus";
import { pushLayer } from "../../core/ui/dialogs/stack";
import { CATALOG_SEARCH_SELECTOR } from "../search/state/focus";
import { OutsideWorkArea } from "../../core/ui/OutsideWorkArea";
import { closeMenu, toggleFeatured, useCatalogue } from "./catalogueState";
import { FEATURE_ADD, FEATURE_STOP } from "./texts";

export const FEATURED_MENU_LAYER = "product-menu";

/** The card's right-click menu: one entry that marks or unmarks the product as featured. */
export function FeaturedMenu() {
  const menu = useCatalogue((state) => state.menu);
  const ref = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    if (!menu) return;
    const id = pushLayer({
      name: FEATURED_MENU_LAYER,
      level: "overlay",
      closesOnEscape: true,
      returnFocus: () => document.querySelector<HTMLElement>(CATALOG_SEARCH_SELECTOR),
    });
    ref.current?.querySelector("button")?.focus();
    return () => closeLayer(id);
  }, [menu]);

  // A click elsewhere or the window losing focus closes it.
  useEffect(() => {
    if (!menu) return;
    const onDown = (event: MouseEvent) => {
      if (!ref.current?.contains(event.target as Node)) closeMenu();
    };
    window.addEventListener("mousedown", onDown, true);
    window.addEventListener("blur", closeMenu);
    return () => {
      window.removeEventListener("mousedown", onDown, true);
      window.removeEventListener("blur", closeMenu);
    };
  }, [menu]);

  if (!menu) return null;
  const featured = Number(menu.row.featured) === 1;
  // Outside the work area, which is inert while a layer is open.
  return (
    <OutsideWorkArea>
      <div
        ref={ref}
        className="modal-layer context-menu"
        data-layer-name={FEATURED_MENU_LAYER}
        role="menu"
        style={{ left: menu.x, top: menu.y }}
        onKeyDown={(event) => {
          if (event.key === "Escape") {
            event.preventDefault();
            closeMenu();
          }
        }}
      >
        <button type="button" role="menuitem" onClick={() => void toggleFeatured(menu.row)}>
          {featured ? FEATURE_STOP : FEATURE_ADD}
        </button>
      </div>
    </OutsideWorkArea>
  );
}
