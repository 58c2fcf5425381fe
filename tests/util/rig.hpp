#pragma once
#include <memory>
#include <vector>

#include "conv/chunk.hpp"

namespace murtav::test {

// A conversion's chunk with its buffers, writing into memory.
struct ChunkRig {
  Settings set;
  MemSource src{""};
  MemSink sink;
  std::unique_ptr<Io> io = std::make_unique<Io>(src, sink);
  std::vector<std::uint8_t> bi = std::vector<std::uint8_t>(LBUFI_MAX), bo = std::vector<std::uint8_t>(LBUFO_MAX);
  Conv cv{set, {}, *io};

  ChunkRig() {
    cv.ch.bufi = bi.data();
    cv.ch.bufo = bo.data();
  }
};

}  // namespace murtav::test
