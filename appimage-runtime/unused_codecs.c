// The AppImage's squashfs image is always zstd-compressed (tools/release/build-appimage.sh),
// so squashfuse's LZ4 and LZO decoders are never reached. These stand-ins fail cleanly
// instead, which keeps the runtime free of libraries a target may not have.
#include <stddef.h>

int LZ4_decompress_safe(const char* src, char* dst, int src_size, int dst_capacity);
int lzo1x_decompress_safe(const unsigned char* src, unsigned long src_len, unsigned char* dst,
                          unsigned long* dst_len, void* work);

int LZ4_decompress_safe(const char* src, char* dst, int src_size, int dst_capacity) {
  (void)src, (void)dst, (void)src_size, (void)dst_capacity;
  return -1;
}

int lzo1x_decompress_safe(const unsigned char* src, unsigned long src_len, unsigned char* dst,
                          unsigned long* dst_len, void* work) {
  (void)src, (void)src_len, (void)dst, (void)dst_len, (void)work;
  return -1;
}
