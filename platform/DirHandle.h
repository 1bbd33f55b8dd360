// An open folder on the card. Closed and freed by its own closedir().
#pragma once
#include <cstdint>

struct dirent {
  char d_name[256];  // the long name, else the 8.3 name, NUL-terminated
};

// A place in a listing (DirHandle::tell), opaque to the program: only the handles read it. Its
// stamp names the folder and the state of the card the listing read it in: every place taken
// in that folder until the card next changes has the same stamp, so a program that keeps many
// places of one folder can keep the stamp once and a spot for each.
struct DirStamp {
  uint32_t word[2];
  bool operator==(const DirStamp&) const = default;
};
struct DirSpot {
  uint32_t word[2];
};
struct DirPosition {
  DirStamp stamp;
  DirSpot spot;  // where in the folder
};

class DirHandle {
 public:
  // The next entry in on-card order, or null at the end. ".", "..", deleted entries and the
  // volume label never appear. The entry stays valid until the next call.
  virtual struct dirent* readdir() = 0;
  // The place of the entry the next readdir() gives (as telldir): a later listing of the same
  // folder goes back there with seek() and goes on as this one would have.
  virtual DirPosition tell() = 0;
  // Goes back to a place tell() gave (as seekdir). Refused (false, the listing stays where it
  // was) for a place of another folder or another card, or one taken before the card was last
  // written: the entries before it may have changed, so it may no longer be what it was.
  [[nodiscard]] virtual bool seek(const DirPosition& position) = 0;
  // Closes the folder and frees the handle. 0 = success.
  virtual int closedir() = 0;

 protected:
  virtual ~DirHandle() = default;
};
