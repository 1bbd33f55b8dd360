// An open folder on the card. Closed and freed by its own closedir().
#pragma once

struct dirent {
  char d_name[256];  // the long name, else the 8.3 name, NUL-terminated
};

class DirHandle {
 public:
  // The next entry in on-card order, or null at the end. ".", "..", deleted entries and the
  // volume label never appear. The entry stays valid until the next call.
  virtual struct dirent* readdir() = 0;
  // Closes the folder and frees the handle. 0 = success.
  virtual int closedir() = 0;

 protected:
  virtual ~DirHandle() = default;
};
