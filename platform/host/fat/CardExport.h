// Copying files and folders off a mounted card onto the host, with their long names and
// modification times (the card's local time, as mtools reads it).
#pragma once
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/fat/FatCard.h"

namespace CardExport {

// The host time (seconds since 1970) of a FAT date and time, read as local time.
std::time_t hostTime(uint16_t date, uint16_t time);
// "2024-03-05 15:37:40" for a FAT date and time.
std::string dateText(uint16_t date, uint16_t time);

// Copies the card's file or folder `cardPath` to `hostPath` (a folder recursively, each file
// and folder with its time; existing host files are replaced, existing folders merged). False
// with a message naming the path and why.
bool exportTree(FatCard& card, const std::string& cardPath, const std::string& hostPath,
                std::string* error);
// Writes the card's file `cardPath` to `out`. False with a message.
bool writeFile(FatCard& card, const std::string& cardPath, std::FILE* out, std::string* error);

}  // namespace CardExport
