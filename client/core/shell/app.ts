import { invoke } from "../bridge";

export async function appVersion(): Promise<string> {
  return String(await invoke<string>("app:version"));
}

export async function restartProcess(): Promise<void> {
  await invoke("process:restart");
}

export async function automaticUpdatesSupported(): Promise<boolean> {
  return (await invoke<boolean>("automatic_updates_supported")) === true;
}
