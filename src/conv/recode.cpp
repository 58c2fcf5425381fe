#include <cstring>

#include "conv/engines.hpp"
#include "tables/codetab.hpp"

namespace murtav {

namespace {

void copy_all(Io& io) {
  std::size_t n;
  while (const std::uint8_t* p = io.in.peek(n)) {
    io.out.write(p, n);
    io.in.skip(n);
  }
}

}  // namespace

void cyrtocyr(Conv& cv) {
  const int from = cv.set.encinp, to = cv.set.encout;
  if (from == to) {
    copy_all(cv.io);
    return;
  }
  if (cv.reference) {
    const std::uint8_t* tabi = codetab[from];
    const std::uint8_t* tabo = codetab[to];
    for (int c; (c = inpch(cv.io)) != -1;) {
      const int p = findlett(c, tabi);
      outch(cv.io, p < 0 ? c : tabo[p]);
    }
    return;
  }
  const ByteMap& map = *recode_maps[from][to];
  std::size_t n;
  while (const std::uint8_t* p = cv.io.in.peek(n)) {
    std::uint8_t* o = cv.io.out.reserve(n < STREAM_BLOCK ? n : STREAM_BLOCK);
    if (n > STREAM_BLOCK) n = STREAM_BLOCK;
    for (std::size_t i = 0; i < n; ++i) o[i] = map[p[i]];
    cv.io.out.commit(n);
    cv.io.in.skip(n);
  }
}

void tratotra(Conv& cv) { copy_all(cv.io); }

void dispatch(Conv& cv) {
  const Settings& s = cv.set;
  if (s.encinp != 0 && s.encout != 0)
    cyrtocyr(cv);
  else if (s.encinp != 0)
    cyrtotra(cv);
  else if (s.encout != 0)
    tratocyr(cv);
  else
    tratotra(cv);
}

}  // namespace murtav
