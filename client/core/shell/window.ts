import { invoke } from "../bridge";

export interface PhysicalSize {
  width: number;
  height: number;
}

/** The host window operations the frame uses; a seam for tests. */
export interface WindowControl {
  innerSize(): Promise<PhysicalSize>;
  scaleFactor(): Promise<number>;
  isMaximized(): Promise<boolean>;
  unmaximize(): Promise<void>;
  setSize(width: number, height: number): Promise<void>;
  setMinSize(width: number, height: number): Promise<void>;
  setFullscreen(fullscreen: boolean): Promise<void>;
}

export const hostWindow: WindowControl = {
  innerSize: () => invoke<PhysicalSize>("window:inner_size"),
  scaleFactor: async () => Number(await invoke<number>("window:scale_factor")) || 1,
  isMaximized: async () => (await invoke<boolean>("window:is_maximized")) === true,
  unmaximize: async () => {
    await invoke("window:unmaximize");
  },
  setSize: async (width, height) => {
    await invoke("window:set_size", { width, height });
  },
  setMinSize: async (width, height) => {
    await invoke("window:set_min_size", { width, height });
  },
  setFullscreen: async (fullscreen) => {
    await invoke("window:set_fullscreen", { fullscreen });
  },
};
