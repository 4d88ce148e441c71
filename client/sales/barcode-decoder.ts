// Loaded only when the camera scanner opens; the decoder arrives with the scanner.
export const decoderReady = false;
