// 8.3 names with bytes above 0x7F, as DOS tools write them: listed in UTF-8 as Latin-1, with
// their size, and opened, stated and deleted by that name.
#include <gtest/gtest.h>

#include "CardSession.h"
#include "platform/ff.h"

namespace {

TEST(ShortNameBytes, ListStatOpenAsLatin1) {
  for (int fat : {12, 16, 32}) {
    SCOPED_TRACE(fat);
    CardSession card(fat, fat == 32 ? 34 : fat == 16 ? 9 : 2, false, fat == 32 ? 1 : 2);
    CardImage& img = card.image();
    img.mtools("mmd ::/DIR");
    img.mtools("mcopy " + CardImage::quote(img.hostFile("a", std::string(1300, 'a'))) +
               " ::/CAFE.TXT");
    img.mtools("mcopy " + CardImage::quote(img.hostFile("b", "bee")) + " ::/DIR/NAIVE.BIN");
    img.mtools("mcopy " + CardImage::quote(img.hostFile("c", "sea")) + " ::/XLAND.DAT");
    CardImage::patchSlot(img.path(), "CAFE    TXT", "CAF\xC9    TXT");
    CardImage::patchSlot(img.path(), "NAIVE   BIN", "NA\xCFVE   \xFF\x80Z");
    CardImage::patchSlot(img.path(), "XLAND   DAT", "\x05LAND   DAT");  // a first byte of 0xE5
    int rc;
    std::string out = img.fsck(&rc);
    ASSERT_EQ(rc, 0) << out;
    card.reload();

    EXPECT_EQ(CardSession::list(""), "DIR|CAF\u00C9.TXT|\u00E5LAND.DAT");
    EXPECT_EQ(CardSession::list("/DIR"), "NA\u00CFVE.\u00FF\u0080Z");
    struct Case {
      const char* path;
      std::string fname;  // FILINFO's 8.3 name: the card's bytes
      std::string bytes;
    };
    const Case cases[] = {
        {"/CAF\u00C9.TXT", "CAF\xC9.TXT", std::string(1300, 'a')},
        {"/caf\u00E9.txt", "CAF\xC9.TXT", std::string(1300, 'a')},  // matched without case
        {"/DIR/NA\u00CFVE.\u00FF\u0080Z", "NA\xCFVE.\xFF\x80Z", "bee"},
        {"/\u00E5LAND.DAT", "\xE5LAND.DAT", "sea"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.path);
      FILINFO info{};
      ASSERT_EQ(f_stat(c.path, &info), FR_OK);
      EXPECT_EQ(info.fsize, c.bytes.size());
      EXPECT_EQ(std::string(info.fname), c.fname);
      EXPECT_EQ(CardSession::get(c.path), c.bytes);
    }
    // Written and given back by that name, too.
    ASSERT_TRUE(CardSession::put("/CAF\u00C9.TXT", "new", 0x201));
    EXPECT_EQ(CardSession::get("/CAF\u00C9.TXT"), "new" + std::string(1297, 'a'));
    EXPECT_EQ(f_unlink("/DIR/NA\u00CFVE.\u00FF\u0080Z"), FR_OK);
    EXPECT_EQ(CardSession::list("/DIR"), "");
  }
}

}  // namespace
