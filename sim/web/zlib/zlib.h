// The three zlib calls the simulator's PNG captures make, for the web build, which has no zlib
// library: a CRC-32 and a zlib stream of stored (uncompressed) deflate blocks. The pictures
// are valid PNG files, only larger.
#pragma once
#include <cstddef>

typedef unsigned long uLong;
typedef unsigned long uLongf;
typedef unsigned int uInt;
typedef unsigned char Bytef;

#define Z_OK 0
#define Z_BUF_ERROR (-5)

uLong crc32(uLong crc, const Bytef* buf, uInt len);
uLong compressBound(uLong sourceLen);
int compress2(Bytef* dest, uLongf* destLen, const Bytef* source, uLong sourceLen, int level);
