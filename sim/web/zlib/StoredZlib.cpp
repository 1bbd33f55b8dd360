/*
 * Wraps bytes unchanged in a zlib stream: a two-byte header, stored blocks of up to 65535 bytes,
 * then an Adler-32 checksum; the CRC-32 stands apart from it.
 */
#include "zlib.h"

namespace {
constexpr uLong kBlock = 65535;  // the most a stored block holds
}

uLong crc32(uLong crc, const Bytef* buf, uInt len) {
  uLong c = crc ^ 0xFFFFFFFFul;
  for (uInt i = 0; i < len; ++i) {
    c ^= buf[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320ul & (0ul - (c & 1)));
  }
  return c ^ 0xFFFFFFFFul;
}

// Header 2, five bytes a block, checksum 4. An input of 65535 bytes counts as two blocks though
// one is written, so the bound is 65551 for 65546 bytes used.
uLong compressBound(uLong sourceLen) { return 2 + sourceLen + 5 * (sourceLen / kBlock + 1) + 4; }

int compress2(Bytef* dest, uLongf* destLen, const Bytef* source, uLong sourceLen, int /*level*/) {
  if (*destLen < compressBound(sourceLen)) return Z_BUF_ERROR;
  uLong at = 0;
  dest[at++] = 0x78;
  dest[at++] = 0x01;
  uLong a = 1, b = 0, done = 0;
  // Runs once even for empty input, since the stream needs a block marked final.
  do {
    const uLong n = sourceLen - done < kBlock ? sourceLen - done : kBlock;
    dest[at++] = done + n == sourceLen ? 1 : 0;
    dest[at++] = static_cast<Bytef>(n & 0xFF);
    dest[at++] = static_cast<Bytef>(n >> 8);
    dest[at++] = static_cast<Bytef>(~n & 0xFF);
    dest[at++] = static_cast<Bytef>((~n >> 8) & 0xFF);
    for (uLong i = 0; i < n; ++i) {
      const Bytef v = source[done + i];
      dest[at++] = v;
      a = (a + v) % 65521;
      b = (b + a) % 65521;
    }
    done += n;
  } while (done < sourceLen);
  const uLong adler = (b << 16) | a;
  for (int shift = 24; shift >= 0; shift -= 8)
    dest[at++] = static_cast<Bytef>((adler >> shift) & 0xFF);
  *destLen = at;
  return Z_OK;
}
