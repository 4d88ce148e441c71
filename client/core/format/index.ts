// Shared formatters and small helpers of the cashier, receipt and register screens.
export * from "./amount";
export * from "./dateTime";
export * from "./productName";
export * from "./rupiah";
export * from "./rupiahInput";
export * from "./txnKind";
export * from "./wholeRupiah";
