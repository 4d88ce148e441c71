import { Maximize, Minimize, RefreshCw } from "lucide-react";
import type { ReactNode } from "react";
import { manualUpdateCheck } from "../frame/updateFlow";
import { closePanel, toggleFullscreen } from "../frame/windowChrome";
import { useChromeStore } from "../state/chrome";
import { CloseButton } from "./CloseButton";
import { HotkeyList } from "./HotkeyList";
import { settingsSections } from "./settingsSections";
import {
  CHECK_UPDATES,
  CHECKING,
  FULLSCREEN_ENTER,
  FULLSCREEN_HINT,
  FULLSCREEN_LEAVE,
  FULLSCREEN_TITLE,
  INSTALLED_VERSION_PREFIX,
  NO_VERSION,
  SETTINGS_TITLE,
  THEME_DARK,
  THEME_HINT,
  THEME_LIGHT,
  THEME_SYSTEM,
  THEME_TITLE,
  UPDATES_TITLE,
  VERSION_PREFIX,
} from "../texts";
import { storeThemePreference, type ThemePreference } from "../theme/theme";

export function SettingsSection({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="settings-section">
      <h3>{title}</h3>
      {children}
    </section>
  );
}

/** The settings side panel; features add their sections through `addSettingsSection`. */
export function SettingsPanel() {
  const theme = useChromeStore((state) => state.theme);
  const fullscreen = useChromeStore((state) => state.fullscreen);
  const version = useChromeStore((state) => state.installedVersion);
  const checking = useChromeStore((state) => state.updateChecking);
  const installing = useChromeStore((state) => state.updateInstalling);

  function chooseTheme(preference: ThemePreference) {
    storeThemePreference(preference);
    useChromeStore.setState({ theme: preference });
  }

  return (
    <aside className="side-panel" aria-label={SETTINGS_TITLE} data-testid="settings-panel">
      <header className="side-panel-header">
        <h2>{SETTINGS_TITLE}</h2>
        <CloseButton onClick={closePanel} />
      </header>
      <div className="side-panel-body">
        {settingsSections().map(({ key, Section }) => (
          <Section key={key} />
        ))}
        <SettingsSection title={THEME_TITLE}>
          <select
            name="theme"
            aria-label={THEME_TITLE}
            value={theme}
            onChange={(event) => chooseTheme(event.target.value as ThemePreference)}
          >
            <option value="light">{THEME_LIGHT}</option>
            <option value="dark">{THEME_DARK}</option>
            <option value="system">{THEME_SYSTEM}</option>
          </select>
          <small className="field-hint">{THEME_HINT}</small>
        </SettingsSection>
        <SettingsSection title={FULLSCREEN_TITLE}>
          <button type="button" className="secondary" onClick={() => void toggleFullscreen()}>
            {fullscreen ? (
              <Minimize size={16} aria-hidden="true" />
            ) : (
              <Maximize size={16} aria-hidden="true" />
            )}
            {fullscreen ? FULLSCREEN_LEAVE : FULLSCREEN_ENTER}
          </button>
          <small className="field-hint">{FULLSCREEN_HINT}</small>
        </SettingsSection>
        <HotkeyList />
        <SettingsSection title={UPDATES_TITLE}>
          <p className="muted" data-testid="installed-version">
            {INSTALLED_VERSION_PREFIX}
            {version ? `${VERSION_PREFIX}${version}` : NO_VERSION}
          </p>
          <button
            type="button"
            className="secondary"
            disabled={checking || installing}
            onClick={() => void manualUpdateCheck()}
          >
            <RefreshCw size={16} aria-hidden="true" className={checking ? "spin" : undefined} />
            {checking ? CHECKING : CHECK_UPDATES}
          </button>
        </SettingsSection>
      </div>
    </aside>
  );
}
