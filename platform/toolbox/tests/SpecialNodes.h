// Nodes that are not regular files, made by a test in its own folder: a
// FIFO, a socket, device nodes (mknod needs root: without it none is made
// and the test says so), and what a node is, to show it was never touched.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace special_nodes {

inline bool MakeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

// A bound socket's node; it stays after the socket is closed.
inline bool MakeSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

// A character device node of the null device and a block device node of a
// loop device; false (nothing made) unless run as root.
inline bool MakeDevice(const std::string& path, bool block) {
  if (::geteuid() != 0) return false;
  const mode_t kind = block ? S_IFBLK : S_IFCHR;
  return ::mknod(path.c_str(), kind | 0600, block ? makedev(7, 250) : makedev(1, 3)) == 0;
}

// The node itself (not what a link names): its kind, device numbers and
// inode; empty when there is none.
inline std::string NodeState(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return "";
  return std::to_string(st.st_mode & S_IFMT) + ":" + std::to_string(st.st_rdev) + ":" + std::to_string(st.st_ino) +
         ":" + std::to_string(st.st_size);
}

// Tells, once per test, that the device rows were left out.
inline void NoteDevicesSkipped() {
  if (::geteuid() != 0) std::printf("[  SKIPPED ] device nodes: mknod needs root\n");
}

}  // namespace special_nodes
