import type { ComponentType } from "react";

/**
 * Sections features add to the settings panel, shown in `order`: add-product
 * mode 10, receipt printer 20, scanner camera 30, paper size 40, receipt kind 45,
 * offline mode 50; the frame's own
 * theme, full screen, hotkeys and updates follow them.
 */
export interface SettingsSectionEntry {
  order: number;
  key: string;
  Section: ComponentType;
}

let sections: SettingsSectionEntry[] = [];

export function addSettingsSection(entry: SettingsSectionEntry): () => void {
  sections = [...sections.filter((each) => each.key !== entry.key), entry].sort(
    (a, b) => a.order - b.order,
  );
  return () => {
    sections = sections.filter((each) => each !== entry);
  };
}

export function settingsSections(): readonly SettingsSectionEntry[] {
  return sections;
}
