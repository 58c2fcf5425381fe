#include "conv/engines.hpp"
#include "tables/codetab.hpp"
#include "tables/fastrules.hpp"

namespace murtav {

void tratocyr(Conv& cv) {
  Chunk& ch = cv.ch;
  const int v = select_version(cv.set.verinp);
  ch.currules = decrules[v];
  ch.fast = cv.reference ? nullptr : fastdec[v];
  ch.curtab = codetab[cv.set.encout];
  ch.lbufi = ch.lbufo = 0;
  ch.mode = 0;
  const int toggle = cv.set.togglech();

  bool stop = false;
  while (!stop) {
    const int c = inpch(cv.io);
    const int before = ch.mode;
    bool flush = true;
    if (c == -1) {
      stop = true;
    } else if (c == toggle) {
      flipmode(cv);
    } else {
      // Only a word of a Cyrillic stretch can fill the chunk; it goes on as one word.
      if (ch.lbufi == LBUFI_MAX) flushpart(cv, BUF_DECODE);
      if (addbufi(cv, c))
        stop = true;
      else if (ch.mode == 1 && is_ascii_letter(c))
        flush = false;
    }
    if (ch.lbufi != 0 && flush) flushbuf(cv, before == 0 ? BUF_COPY : BUF_DECODE);
  }
}

}  // namespace murtav
