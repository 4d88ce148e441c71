import { Camera, RefreshCw } from "lucide-react";
import { useEffect } from "react";
import { showToast } from "../../core/state/chrome";
import { SettingsSection } from "../../core/ui/SettingsPanel";
import { addSettingsSection } from "../../core/ui/settingsSections";
import { chooseCamera, refreshCameras, useCameraList } from "./cameraChoice";
import { openScanner, useScanner } from "./scannerState";
import { CAMERA_AUTOMATIC, CAMERA_RELOAD, CAMERA_SETTING_TITLE, CAMERA_TEST } from "./texts";

/** The scanner camera in the settings panel: listed without asking whenever the panel opens. */
export function CameraSetting() {
  const cameras = useCameraList((state) => state.cameras);
  const message = useCameraList((state) => state.message);
  const busy = useCameraList((state) => state.busy);
  const cameraId = useScanner((state) => state.cameraId);

  useEffect(() => {
    void refreshCameras(false);
  }, []);

  async function reload() {
    const text = await refreshCameras(true);
    if (text) showToast(text);
  }

  return (
    <SettingsSection title={CAMERA_SETTING_TITLE}>
      <select
        name="scanner-camera"
        aria-label={CAMERA_SETTING_TITLE}
        value={cameraId}
        onChange={(event) => chooseCamera(event.target.value)}
      >
        <option value="">{CAMERA_AUTOMATIC}</option>
        {cameras.map((camera, index) => (
          <option key={`${index}-${camera.deviceId}`} value={camera.deviceId}>
            {camera.label}
          </option>
        ))}
        {cameraId && !cameras.some((camera) => camera.deviceId === cameraId) && (
          <option value={cameraId}>{cameraId}</option>
        )}
      </select>
      <div className="settings-actions">
        <button type="button" className="secondary" disabled={busy} onClick={() => void reload()}>
          <RefreshCw size={16} aria-hidden="true" />
          {CAMERA_RELOAD}
        </button>
        <button type="button" className="secondary" onClick={openScanner}>
          <Camera size={16} aria-hidden="true" />
          {CAMERA_TEST}
        </button>
      </div>
      {message && (
        <small className="field-hint" role="status">
          {message}
        </small>
      )}
    </SettingsSection>
  );
}

/** Shows the camera choice after the printer in the settings panel. */
export function showCameraSetting(): () => void {
  return addSettingsSection({ order: 30, key: "scanner-camera", Section: CameraSetting });
}
