// Handles of a card taken out of the slot fail as on a pulled card, also when the same image
// goes back in, and leave the card as it was.
#include <gtest/gtest.h>

#include "CardSession.h"

TEST(SlotHandles, HandlesOfACardTakenOutFail) {
  CardSession card(16, 20);
  ASSERT_TRUE(CardSession::put("/keep.txt", "kept bytes"));
  FileHandle* file = sdFs->open("/keep.txt", 0);
  DirHandle* folder = sdFs->opendir("/");
  ASSERT_NE(file, nullptr);
  ASSERT_NE(folder, nullptr);
  card.reload();  // out and in again: a new card for the kit
  char buffer[16];
  EXPECT_EQ(file->read(buffer, sizeof buffer), -1);
  EXPECT_EQ(file->write("x", 1), -1);
  EXPECT_EQ(file->lseek(0, 0), -1);
  EXPECT_EQ(file->flen(), 0);
  EXPECT_EQ(folder->readdir(), nullptr);
  EXPECT_EQ(file->close(), -1);
  EXPECT_EQ(folder->closedir(), 0);
  // The handles of the card in the slot work, and the file is unchanged.
  EXPECT_EQ(CardSession::get("/keep.txt"), "kept bytes");
  DirHandle* again = sdFs->opendir("/");
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->readdir(), nullptr);
  again->closedir();
}
