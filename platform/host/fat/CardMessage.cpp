/*
 * Maps a card result to a fixed phrase through one switch; it keeps no state, and callers put
 * their own words and the path before the phrase.
 */
#include "platform/host/fat/CardMessage.h"

namespace CardMessage {

std::string reason(FRESULT r) {
  switch (r) {
    case FR_OK:
      return "done";
    case FR_DISK_ERR:
      return "the card image cannot be read or written there";
    case FR_INT_ERR:
      return "the card's file system is damaged there (fsck.fat -a mends the image)";
    case FR_NOT_READY:
      return "there is no card";
    case FR_NO_FILE:
      return "there is no such file or folder on the card";
    case FR_NO_PATH:
      return "a folder on its way is not on the card";
    case FR_INVALID_NAME:
      return "a FAT name cannot be that";
    // One result stands for several causes that the code alone cannot tell apart, so the phrase
    // names them all.
    case FR_DENIED:
      return "the card refuses it (the card or its folder is full, or a folder would go into "
             "itself)";
    case FR_EXIST:
      return "there is already an entry of that name";
    case FR_WRITE_PROTECTED:
      return "the card is write-protected";
    case FR_NO_FILESYSTEM:
      return "the image holds no FAT volume";
    case FR_LOCKED:
      return "the file is open";
    // Results without a case of their own still give a phrase, so a caller can append it
    // unchecked.
    default:
      return "the card cannot do it";
  }
}

}  // namespace CardMessage
