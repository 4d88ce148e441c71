import { readLocal, writeLocal } from "../storage";

export type ThemePreference = "light" | "dark" | "system";

export const THEME_KEY = "ruvel-pos-theme";

export function readThemePreference(): ThemePreference {
  const stored = readLocal(THEME_KEY);
  return stored === "light" || stored === "dark" ? stored : "system";
}

export function storeThemePreference(preference: ThemePreference): void {
  writeLocal(THEME_KEY, preference);
}

export function isDarkAppearance(preference: ThemePreference, systemPrefersDark: boolean): boolean {
  return preference === "dark" || (preference === "system" && systemPrefersDark);
}

const DARK_QUERY = "(prefers-color-scheme: dark)";

/** Follows the desktop's colour scheme live; returns the current value and a stop function. */
export function followSystemScheme(onChange: (prefersDark: boolean) => void): () => void {
  if (typeof window === "undefined" || typeof window.matchMedia !== "function") return () => {};
  const query = window.matchMedia(DARK_QUERY);
  onChange(query.matches);
  const listener = (event: MediaQueryListEvent) => onChange(event.matches);
  query.addEventListener("change", listener);
  return () => query.removeEventListener("change", listener);
}
