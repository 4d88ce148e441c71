import { onSessionReset } from "../../core/frame/sessionReset";
import { prepareCatalogRows } from "./catalogueRows";
import { resetCatalogue, startAutomaticLoad } from "./catalogueState";

/** The catalogue for the cashier screen's life; returns a stop function. */
export function startCatalogue(): () => void {
  prepareCatalogRows();
  const stops = [
    onSessionReset((reset) => {
      if (reset.kind === "shopChange" || reset.kind === "signOut") resetCatalogue();
    }),
    startAutomaticLoad(),
  ];
  return () => {
    for (const stop of stops) stop();
  };
}
