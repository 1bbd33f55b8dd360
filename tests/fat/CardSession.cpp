/*
 * Puts a freshly formatted card image into the host's card slot and points the global sdFs at a
 * file system over it, with a fixed clock. The helpers for whole files and folders are static and
 * go through sdFs, so they need a live session: the destructor sets sdFs to null.
 */
#include "CardSession.h"

#include <stdexcept>

#include "platform/fat/FatHooks.h"
#include "platform/host/HostCard.h"

CardSession::CardSession(int fat, int sizeMiB, bool partitioned, int sectorsPerCluster)
    : image_(fat, sizeMiB, partitioned, sectorsPerCluster) {
  FatHooks::setClock([] { return static_cast<std::time_t>(kNow); });
  FatHooks::setCostSink([](uint64_t) {});
  std::string error;
  if (!HostCard::insertImage(image_.path(), &error)) throw std::runtime_error(error);
  fs_ = std::make_unique<SDFileSystem>(P0_9, P0_8, P0_6, P0_7, "sd");
  sdFs = fs_.get();
}

void CardSession::reload() {
  std::string error;
  if (!HostCard::insertImage(image_.path(), &error)) throw std::runtime_error(error);
}

CardSession::~CardSession() {
  sdFs = nullptr;
  HostCard::remove();
  FatHooks::setClock(nullptr);
  FatHooks::setCostSink(nullptr);
}

bool CardSession::put(const std::string& path, const std::string& bytes, int flags) {
  FileHandle* f = sdFs->open(path.c_str(), flags);
  if (!f) return false;
  bool ok = f->write(bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  // close() stands first in the condition so that the handle is closed even after a short write.
  return f->close() == 0 && ok;
}

std::string CardSession::get(const std::string& path) {
  FileHandle* f = sdFs->open(path.c_str(), 0);
  if (!f) return "<cannot open>";
  std::string out;
  char buf[1000];
  // Signed, so that a negative result of read() ends the loop as 0 does; the bytes read until then
  // are returned.
  ssize_t n;
  while ((n = f->read(buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  f->close();
  return out;
}

std::string CardSession::list(const std::string& path) {
  DirHandle* d = sdFs->opendir(path.c_str());
  if (!d) return "<no folder>";
  std::string out;
  while (struct dirent* e = d->readdir()) out += std::string(out.empty() ? "" : "|") + e->d_name;
  d->closedir();
  return out;
}
