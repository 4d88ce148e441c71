import { HOTKEY_LIST } from "../keys/hotkeyList";
import { HOTKEY_TITLE } from "../texts";

/** The settings panel's list of the cashier's keys. */
export function HotkeyList() {
  return (
    <section className="settings-section" data-testid="hotkey-list">
      <h3>{HOTKEY_TITLE}</h3>
      <dl className="hotkey-list">
        {HOTKEY_LIST.map(([cap, description]) => (
          <div key={cap}>
            <dt>
              <kbd>{cap}</kbd>
            </dt>
            <dd>{description}</dd>
          </div>
        ))}
      </dl>
    </section>
  );
}
