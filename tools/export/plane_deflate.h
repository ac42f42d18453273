// A zlib stream (RFC 1950/1951, what HDF5's deflate filter reads back) of
// shuffled values made at several times the speed of a general deflate:
// every byte plane is one block with its own Huffman code of single bytes
// and no string matches, or stored as it is where that is shorter. The
// planes of shuffled daily values (the same few exponents, mantissas of
// numbers of hundredths) are alike in their byte frequencies rather than
// in repeated strings, so a code per plane compresses them about as well
// as a general deflate at its fastest level.
#ifndef VORK_TOOLS_EXPORT_PLANE_DEFLATE_H_
#define VORK_TOOLS_EXPORT_PLANE_DEFLATE_H_

#include <cstddef>
#include <cstdint>

namespace vork::exporter {

class PlaneDeflate {
 public:
  // Room `Compress` needs for `planes` planes of `plane_bytes` bytes.
  static size_t Bound(size_t plane_bytes, int planes);
  // Writes the zlib stream of the planes data[0, planes * plane_bytes),
  // one block each, to `out` (Bound bytes); returns its length.
  size_t Compress(const uint8_t* data, size_t plane_bytes, int planes, uint8_t* out);

  // The Adler-32 checksum of a zlib stream's data.
  static uint32_t Adler32(const uint8_t* data, size_t n);
};

// Byte shuffle of n 4-byte values: every value's first byte, then every
// value's second byte, and so on (the HDF5 shuffle filter's order).
void ShuffleFloats(const float* values, size_t n, uint8_t* out);

}  // namespace vork::exporter

#endif  // VORK_TOOLS_EXPORT_PLANE_DEFLATE_H_
