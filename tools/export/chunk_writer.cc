// Built with the nc format only (VORK_EXPORT_NETCDF).
#if VORK_EXPORT_NETCDF
#include "chunk_writer.h"

#include <hdf5.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "plane_deflate.h"

namespace vork::exporter {

namespace {

// What one compressing thread needs of its own.
struct Compressor {
  PlaneDeflate deflate;
  std::vector<uint8_t> shuffled;
};

// A slot goes from kFree to kFilled to kDone and back; without workers it skips kFilled. Only
// kDone is ever tested: which block a worker takes follows from the counters.
enum class SlotState { kFree, kFilled, kDone };

}  // namespace

// Block number k lives in ring[k % ring.size()], and handed - written never exceeds the ring's
// size, so a slot is not reused before its block is in the file. Only the calling thread uses
// written and the HDF5 handles; handed, taken, stop and the slot states are shared with the
// workers under the mutex.
struct ChunkWriter::Impl {
  struct Slot {
    Block block;
    std::vector<uint8_t> packed;  // variable i's zlib stream at i * packed_stride
    std::vector<size_t> sizes;
    SlotState state = SlotState::kFree;
  };

  hid_t file = -1;
  std::vector<hid_t> datasets;
  size_t variables = 0;  // set by Open, for the workers too
  size_t chunk_days = 0;
  size_t packed_stride = 0;
  std::vector<Slot> ring;
  // Blocks handed out by Next, taken by a worker, written to the file.
  uint64_t handed = 0, taken = 0, written = 0;
  bool filling = false;  // a block from Next not yet Put
  Compressor own;        // the caller's, with no workers
  std::vector<std::thread> workers;
  std::mutex mutex;
  // Workers wait on work, the caller on done.
  std::condition_variable work, done;
  bool stop = false;

  // Workers are joined before the members they use go away. Blocks not yet written are dropped, so
  // Close must come first if they are to be kept. After a successful Close no handles remain here
  // to be closed twice.
  ~Impl() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    work.notify_all();
    for (std::thread& t : workers) t.join();
    for (hid_t d : datasets) H5Dclose(d);
    if (file >= 0) H5Fclose(file);
  }

  static bool Fail(const std::string& what, int system_error, std::string* error) {
    *error = what;
    if (system_error != 0) *error += std::string(" (") + std::strerror(system_error) + ")";
    return false;
  }

  void Prepare(Compressor* c) const { c->shuffled.resize(chunk_days * sizeof(float)); }

  // Runs without the mutex: from being taken until it is kDone, the slot belongs to the
  // compressing thread alone. Variable i's values start at i * chunk_days.
  void Compress(Compressor* c, Slot* slot) const {
    const size_t n = chunk_days;
    for (size_t i = 0; i < variables; ++i) {
      ShuffleFloats(slot->block.values.data() + i * n, n, c->shuffled.data());
      slot->sizes[i] = c->deflate.Compress(c->shuffled.data(), n, sizeof(float),
                                           slot->packed.data() + i * packed_stride);
    }
  }

  void Work() {
    Compressor c;
    Prepare(&c);
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      work.wait(lock, [&] { return stop || taken < handed; });
      if (stop) return;
      // Counting up under the lock gives each block to one worker, in the order handed out.
      Slot& slot = ring[taken++ % ring.size()];
      lock.unlock();
      Compress(&c, &slot);
      lock.lock();
      // Set under the lock, so that a caller who sees kDone also sees the packed bytes and sizes.
      slot.state = SlotState::kDone;
      done.notify_one();
    }
  }

  // Writes the oldest block in flight, once it is compressed.
  bool WriteOldest(bool wait, bool* wrote, std::string* error) {
    *wrote = false;
    if (written == handed) return true;
    // Workers may finish in any order, but blocks are written in the order they were put: a
    // finished block waits for those before it.
    Slot& slot = ring[written % ring.size()];
    {
      std::unique_lock<std::mutex> lock(mutex);
      if (wait) done.wait(lock, [&] { return slot.state == SlotState::kDone; });
      // Not ready yet is no error; wrote stays false and ends the loop in Put.
      if (slot.state != SlotState::kDone) return true;
    }
    for (size_t i = 0; i < datasets.size(); ++i) {
      const hsize_t offset[2] = {slot.block.time_start, slot.block.station};
      errno = 0;
      // The chunk bypasses HDF5's filters. The mask 0 declares that none was skipped, so the bytes
      // must already be shuffled and deflated. The offset counts elements and must be the first of
      // a chunk.
      if (H5Dwrite_chunk(datasets[i], H5P_DEFAULT, 0, offset, slot.sizes[i],
                         slot.packed.data() + i * packed_stride) < 0) {
        return Fail("a chunk cannot be stored", errno, error);
      }
    }
    {
      std::lock_guard<std::mutex> lock(mutex);
      slot.state = SlotState::kFree;
    }
    ++written;
    *wrote = true;
    return true;
  }
};

ChunkWriter::ChunkWriter() : impl_(std::make_unique<Impl>()) {}
ChunkWriter::~ChunkWriter() = default;

bool ChunkWriter::Open(const std::string& path, const std::vector<std::string>& names,
                       size_t chunk_days, int threads, std::string* error) {
  Impl& m = *impl_;
  // Failures are told by return values; the library's own printing of its
  // error stack would add lines to the one-line message.
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  // Cleared so that a failure does not report an errno left by some earlier call.
  errno = 0;
  m.file = H5Fopen(path.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
  if (m.file < 0) return Impl::Fail("cannot be opened to store its chunks", errno, error);
  for (const std::string& name : names) {
    const hid_t d = H5Dopen2(m.file, name.c_str(), H5P_DEFAULT);
    if (d < 0) return Impl::Fail("has no variable " + name, 0, error);
    // Stored at once, so the destructor closes it if a later check fails.
    m.datasets.push_back(d);
    // The chunks are made for exactly this definition.
    const hid_t type = H5Dget_type(d);
    const hid_t plist = H5Dget_create_plist(d);
    hsize_t dims[2] = {};
    auto filter = [plist](unsigned k) {
      unsigned flags = 0;
      size_t n_values = 0;
      return H5Pget_filter2(plist, k, &flags, &n_values, nullptr, 0, nullptr, nullptr);
    };
    // One station per chunk, and shuffle before deflate, the order Compress follows. H5Tequal
    // gives a negative value on failure, hence the > 0.
    const bool as_made = type >= 0 && plist >= 0 && H5Tequal(type, H5T_IEEE_F32LE) > 0 &&
                         H5Pget_chunk(plist, 2, dims) == 2 && dims[0] == chunk_days && dims[1] == 1 &&
                         H5Pget_nfilters(plist) == 2 && filter(0) == H5Z_FILTER_SHUFFLE &&
                         filter(1) == H5Z_FILTER_DEFLATE;
    if (type >= 0) H5Tclose(type);
    if (plist >= 0) H5Pclose(plist);
    if (!as_made) {
      return Impl::Fail("variable " + name + " is not little-endian float chunks of " +
                            std::to_string(chunk_days) + " days, shuffled and deflated",
                        0, error);
    }
  }
  m.variables = names.size();
  m.chunk_days = chunk_days;
  m.Prepare(&m.own);
  m.packed_stride = PlaneDeflate::Bound(chunk_days, sizeof(float));
  // With one thread Put compresses by itself and the ring has a single slot; 4 threads make 4
  // workers and 9 slots.
  const int workers = threads > 1 ? threads : 0;
  // Enough blocks for every worker to have one while as many wait to be
  // written.
  m.ring.resize(2 * static_cast<size_t>(workers) + 1);
  for (Impl::Slot& slot : m.ring) {
    slot.block.values.resize(names.size() * chunk_days);
    slot.packed.resize(names.size() * m.packed_stride);
    slot.sizes.resize(names.size());
  }
  // Started last: workers read the sizes and the ring without further checks, and the ring must
  // not be resized once they run.
  for (int i = 0; i < workers; ++i) m.workers.emplace_back([&m] { m.Work(); });
  return true;
}

// Waits for the oldest block only when the ring is full. The block returned may still hold an
// earlier block's values, and a second call without Put returns the same one.
ChunkWriter::Block* ChunkWriter::Next(std::string* error) {
  Impl& m = *impl_;
  while (m.handed - m.written == m.ring.size()) {
    bool wrote = false;
    if (!m.WriteOldest(true, &wrote, error)) return nullptr;
  }
  Impl::Slot& slot = m.ring[m.handed % m.ring.size()];
  m.filling = true;
  return &slot.block;
}

bool ChunkWriter::Put(std::string* error) {
  Impl& m = *impl_;
  if (!m.filling) return true;
  m.filling = false;
  Impl::Slot& slot = m.ring[m.handed % m.ring.size()];
  if (m.workers.empty()) {
    m.Compress(&m.own, &slot);
    slot.state = SlotState::kDone;
    ++m.handed;
  } else {
    {
      std::lock_guard<std::mutex> lock(m.mutex);
      slot.state = SlotState::kFilled;
      // Workers test handed in their wait, so it changes under the lock or a wake-up could be
      // missed.
      ++m.handed;
    }
    m.work.notify_one();
  }
  // Whatever is finished, in order.
  for (bool wrote = true; wrote;) {
    if (!m.WriteOldest(false, &wrote, error)) return false;
  }
  return true;
}

// A block from Next that was not Put is not written. Datasets are closed before the file, since
// HDF5 keeps a file open while objects in it are.
bool ChunkWriter::Close(std::string* error) {
  Impl& m = *impl_;
  while (m.written < m.handed) {
    bool wrote = false;
    if (!m.WriteOldest(true, &wrote, error)) return false;
  }
  for (hid_t d : m.datasets) {
    errno = 0;
    if (H5Dclose(d) < 0) {
      m.datasets.clear();
      return Impl::Fail("cannot be finished", errno, error);
    }
  }
  m.datasets.clear();
  errno = 0;
  const herr_t status = H5Fclose(m.file);
  // Reset before the status is looked at, so the destructor does not close the file again.
  m.file = -1;
  if (status < 0) return Impl::Fail("cannot be finished", errno, error);
  return true;
}

}  // namespace vork::exporter

#endif  // VORK_EXPORT_NETCDF
