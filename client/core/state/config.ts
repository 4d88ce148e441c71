import { create } from "zustand";
import type { PaymentMethodOption, PosConfig } from "../api";

export const DEFAULT_PAYMENT_METHODS: PaymentMethodOption[] = [{ value: "CASH", label: "Cash" }];

interface ConfigState {
  config: PosConfig | null;
  loading: boolean;
  warehouseId: string;
  billerId: string;
  /** The preference user key of the loaded configuration. */
  userKey: string;
  paymentMethods: PaymentMethodOption[];
  setWarehouse(id: string): void;
  setBiller(id: string): void;
}

export const useConfigStore = create<ConfigState>()((set) => ({
  config: null,
  loading: false,
  warehouseId: "",
  billerId: "",
  userKey: "default",
  paymentMethods: DEFAULT_PAYMENT_METHODS,
  setWarehouse: (warehouseId) => set({ warehouseId }),
  setBiller: (billerId) => set({ billerId }),
}));
