/*
 * Wires settings, an in-memory source and sink, and two buffers into one reference conversion held
 * in cv.
 */
#pragma once
#include <memory>
#include <vector>

#include "reference/chunk.hpp"
#include "util/convert.hpp"

namespace murtav::test {

// A reference conversion's chunk with its buffers, writing into memory.
struct ChunkRig {
  Settings set;
  reference::MemSource src{""};
  reference::StringWriter sink;
  // Members initialise in declaration order, so src and sink must stay above io, and io above cv.
  std::unique_ptr<reference::Io> io = std::make_unique<reference::Io>(src, sink);
  std::vector<std::uint8_t> bi = std::vector<std::uint8_t>(reference::LBUFI_MAX),
                            bo = std::vector<std::uint8_t>(reference::LBUFO_MAX);
  reference::Conv cv{set, {}, *io};

  ChunkRig() {
    cv.ch.bufi = bi.data();
    cv.ch.bufo = bo.data();
  }
};

}  // namespace murtav::test
