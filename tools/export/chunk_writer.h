// The data chunks of the NetCDF file, filtered here and stored whole: each
// variable's chunk of one station's days is byte-shuffled and deflated
// (PlaneDeflate: the zlib stream the file's deflate filter reads back) and
// written directly into its HDF5 dataset, past the library's own filter
// pipeline and chunk cache. The file's variables, their chunk shape and filters are defined
// by the NetCDF library beforehand; what readers decode is the same.
//
// Compression can run in worker threads while the caller reads the next
// days; the chunks are still written in the order they were given, so the
// file is the same whatever the number of threads. A few blocks are in
// flight at most.
#ifndef VORK_TOOLS_EXPORT_CHUNK_WRITER_H_
#define VORK_TOOLS_EXPORT_CHUNK_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vork::exporter {

// The deflate level of the file's filter definition (a reader needs none;
// the chunks are made at the speed of the fastest).
constexpr int kDeflateLevel = 1;

class ChunkWriter {
 public:
  // A block: one chunk of each variable for the same days of one station.
  struct Block {
    std::vector<float> values;  // variable i's chunk at i * chunk_days
    size_t time_start = 0;      // index of its first day on the time axis
    size_t station = 0;
  };

  ChunkWriter();
  ~ChunkWriter();  // stops the workers; the file is closed unfinished
  ChunkWriter(const ChunkWriter&) = delete;
  ChunkWriter& operator=(const ChunkWriter&) = delete;

  // Opens the HDF5 file the NetCDF library wrote and closed at `path`, with
  // the float(time, station) variables `names`, each chunked `chunk_days`
  // x 1, shuffled and deflated. `threads` compress (1: the caller's).
  bool Open(const std::string& path, const std::vector<std::string>& names, size_t chunk_days,
            int threads, std::string* error);
  // A block to fill (every value: what it holds is left from earlier
  // blocks). May first write finished chunks (nullptr with *error when
  // that fails).
  Block* Next(std::string* error);
  // Hands the block from Next over for compression and writing.
  bool Put(std::string* error);
  // Writes every chunk still in flight and closes the file.
  bool Close(std::string* error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vork::exporter

#endif  // VORK_TOOLS_EXPORT_CHUNK_WRITER_H_
