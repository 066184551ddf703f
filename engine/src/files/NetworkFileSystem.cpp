#include "files/NetworkFileSystem.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>
#include <utility>

namespace engine::files {

namespace {

// Magic numbers from <linux/magic.h> and the file systems' own headers.
struct Magic {
  long value;
  const char* name;
};
constexpr Magic kNetworkMagics[] = {
    {0x6969, "NFS"},
    {0x517B, "SMB"},
    {static_cast<long>(0xFF534D42), "SMB/CIFS"},
    {static_cast<long>(0xFE534D42), "SMB2"},
    {0x5346414F, "AFS"},
    {0x6B414653, "AFS"},
    {0x01021997, "9P"},
    {0x00C36400, "CephFS"},
    {0x0BD00BD0, "Lustre"},
    {0x47504653, "GPFS"},
    {0x7461636F, "OCFS2"},
    {0x01161970, "GFS2"},
    {0x73757245, "Coda"},
    {0x786F4256, "VirtualBox shared folder"},
};
constexpr long kFuseMagic = 0x65735546;

// FUSE file systems that reach another machine. "fuse.<name>" in the mount
// table; gvfsd-fuse is how desktop file managers expose SMB and SFTP shares.
constexpr const char* kNetworkFuse[] = {
    "sshfs",  "rclone",     "s3fs",      "gcsfuse",   "curlftpfs", "davfs",
    "davfs2", "gvfsd-fuse", "glusterfs", "ceph-fuse", "smbnetfs",  "fusesmb",
};

// The fstype field of /proc/self/mountinfo for the mount with device `dev`:
// "ID PARENT MAJOR:MINOR ROOT POINT OPTIONS [TAGS...] - FSTYPE SOURCE ...".
std::string mountTypeOf(dev_t dev) {
  std::ifstream in("/proc/self/mountinfo");
  const std::string wanted = std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
  std::string line;
  std::string found;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string id, parent, device, word;
    words >> id >> parent >> device;
    if (device != wanted) continue;
    while (words >> word && word != "-") {
    }
    if (words >> word) found = word;  // the last mount of the device wins (it hides earlier ones)
  }
  return found;
}

std::optional<FileSystemType> askKernel(const std::string& path) {
  struct statfs fs{};
  if (statfs(path.c_str(), &fs) != 0) return std::nullopt;
  FileSystemType type;
  type.magic = static_cast<long>(fs.f_type);
  struct stat st{};
  if (type.magic == kFuseMagic && stat(path.c_str(), &st) == 0) type.mountType = mountTypeOf(st.st_dev);
  return type;
}

}  // namespace

std::optional<std::string> networkFileSystemName(const FileSystemType& type) {
  // f_type is a signed word on some ABIs: compare the low 32 bits.
  const auto low = static_cast<std::uint32_t>(type.magic);
  for (const Magic& m : kNetworkMagics)
    if (low == static_cast<std::uint32_t>(m.value)) return m.name;
  if (low != static_cast<std::uint32_t>(kFuseMagic)) return std::nullopt;
  const std::string& t = type.mountType;
  const std::string sub = t.rfind("fuse.", 0) == 0 ? t.substr(5) : t.rfind("fuseblk.", 0) == 0 ? t.substr(8) : t;
  for (const char* name : kNetworkFuse)
    if (sub == name) return sub;
  return std::nullopt;
}

std::optional<FileSystemType> fileSystemOf(const std::string& path,
                                           const decltype(EngineOptions::fileSystemProbe)& probe) {
  return probe ? probe(path) : askKernel(path);
}

}  // namespace engine::files
