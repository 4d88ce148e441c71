import { useChromeStore, showToast } from "../state/chrome";
import {
  UP_TO_DATE,
  UPDATE_CHECK_FAILED,
  UPDATE_CHECK_FAILED_PREFIX,
  UPDATE_FAILED,
  UPDATE_FAILED_PREFIX,
} from "../texts";
import { createUpdater } from "../update/updates";
import { failureText } from "../api/failure";

export const updater = createUpdater();

export async function automaticUpdateCheck(): Promise<void> {
  try {
    const offer = await updater.checkForUpdate(false);
    useChromeStore.setState({ updateOffer: offer });
  } catch {
    // automatic checks stay silent
  }
}

export async function manualUpdateCheck(): Promise<void> {
  const chrome = useChromeStore;
  if (chrome.getState().updateChecking || chrome.getState().updateInstalling) return;
  chrome.setState({ updateChecking: true });
  try {
    const offer = await updater.checkForUpdate(true);
    chrome.setState({ updateOffer: offer });
    if (!offer) showToast(UP_TO_DATE);
  } catch (failure) {
    showToast(
      failureText(failure, UPDATE_CHECK_FAILED, {
        prefix: UPDATE_CHECK_FAILED_PREFIX,
      }),
    );
  } finally {
    chrome.setState({ updateChecking: false });
  }
}

export function dismissUpdate(): void {
  useChromeStore.setState({ updateOffer: null });
}

export async function installUpdate(): Promise<void> {
  const chrome = useChromeStore;
  if (chrome.getState().updateInstalling) return;
  chrome.setState({ updateInstalling: true, updateProgress: { downloaded: 0 } });
  try {
    await updater.installUpdate((progress) => chrome.setState({ updateProgress: progress }));
  } catch (failure) {
    showToast(failureText(failure, UPDATE_FAILED, { prefix: UPDATE_FAILED_PREFIX }));
    chrome.setState({ updateInstalling: false });
  }
}
