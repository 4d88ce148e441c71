// Rendering a receipt block to a printable PNG and handing it to the host.
export { TimeLimitError, withTimeout, type TimeLimit } from "./withTimeout";
export { rasterizeElement, type RasterizeOptions } from "./rasterize";
export { renderInFrame, MAX_FRAME_HEIGHT, type FrameRender } from "./renderInFrame";
export { printImage } from "./printImage";
