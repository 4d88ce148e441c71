// Typed records of what the sales screens read from the backend, with their decoders.
export * from "./cartLine";
export * from "./cartSnapshot";
export * from "./customer";
export * from "./expense";
export * from "./openOrder";
export * from "./payment";
export * from "./printData";
export * from "./product";
export * from "./read";
export * from "./register";
export * from "./saleDetail";
export * from "./saleList";
