// One writer at a time on a card image: an advisory lock (flock) on the open image, taken by
// every program of this project that opens it for writing (the simulator, the card tool) and
// held until the image is closed. Two writers would each keep the FAT they read and write it
// back over the other's. Programs that take no such lock (mtools) are not kept out.
#pragma once
#include <string>

namespace ImageLock {

// Takes the lock on the open image `fd` at once, or says who holds it:
// "card.img is in use by quernfold-window (pid 1234); close it first". The lock goes with
// the last descriptor of this opening (close, or the end of the process).
bool take(int fd, const std::string& path, std::string* error);
// Who holds the lock on the image at `path` ("quernfold-window (pid 1234)"), or empty when
// nobody does (or the image cannot be opened).
std::string holder(const std::string& path);

}  // namespace ImageLock
