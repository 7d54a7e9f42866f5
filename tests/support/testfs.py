#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A folder under a test's control: BACKING shown at MOUNTPOINT through FUSE, every call passed
through as the caller (its owner kept), with one misbehaviour:

  slow SECONDS   every write and every flush to the disk first waits that long
  stalled NAME   looking up NAME, anywhere, never answers until the folder is unmounted
  full BYTES     writes beyond that many bytes in all fail with "No space left on device"

  testfs.py BACKING MOUNTPOINT slow|stalled|full VALUE   (runs until unmounted; root only)
"""
import errno
import os
import sys
import threading
import time

import fusepy


class TestFs(fusepy.Operations):
    use_ns = True

    def __init__(self, backing, mode, value):
        self.backing = backing
        self.mode = mode
        self.value = value
        self.written = 0
        self.counting = threading.Lock()
        self.never = threading.Event()

    def _path(self, path):
        return os.path.join(self.backing, path.lstrip("/"))

    def _as_caller(self, path):
        uid, gid, _ = fusepy.fuse_get_context()
        os.lchown(path, uid, gid)

    def _stall(self, path):
        if self.mode == "stalled" and os.path.basename(path) == self.value:
            self.never.wait()

    def getattr(self, path, fh=None):
        self._stall(path)
        try:
            st = os.lstat(self._path(path))
        except OSError as e:
            raise fusepy.FuseOSError(e.errno)
        return {"st_mode": st.st_mode, "st_uid": st.st_uid, "st_gid": st.st_gid, "st_size": st.st_size,
                "st_nlink": st.st_nlink, "st_atime": st.st_atime_ns, "st_mtime": st.st_mtime_ns,
                "st_ctime": st.st_ctime_ns}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._path(path))

    def readlink(self, path):
        return os.readlink(self._path(path))

    def _call(self, f, *args):
        try:
            return f(*args)
        except OSError as e:
            raise fusepy.FuseOSError(e.errno)

    def mkdir(self, path, mode):
        self._call(os.mkdir, self._path(path), mode)
        self._as_caller(self._path(path))

    def rmdir(self, path):
        self._call(os.rmdir, self._path(path))

    def symlink(self, target, source):
        # fusepy names them (link, where it leads)
        self._call(os.symlink, source, self._path(target))
        self._as_caller(self._path(target))

    def unlink(self, path):
        self._call(os.unlink, self._path(path))

    def rename(self, old, new):
        self._call(os.rename, self._path(old), self._path(new))

    def link(self, target, source):
        self._call(os.link, self._path(source), self._path(target))

    def chmod(self, path, mode):
        self._call(os.chmod, self._path(path), mode)

    def chown(self, path, uid, gid):
        self._call(os.lchown, self._path(path), uid, gid)

    def truncate(self, path, length, fh=None):
        self._call(os.truncate, self._path(path), length)

    def utimens(self, path, times=None):
        if times is None:
            self._call(lambda: os.utime(self._path(path), follow_symlinks=False))
        else:
            self._call(lambda: os.utime(self._path(path), ns=times, follow_symlinks=False))

    def open(self, path, flags):
        return self._call(os.open, self._path(path), flags)

    def create(self, path, mode, fi=None):
        fd = self._call(os.open, self._path(path), os.O_WRONLY | os.O_CREAT | os.O_EXCL, mode)
        self._as_caller(self._path(path))
        return fd

    def read(self, path, size, offset, fh):
        os.lseek(fh, offset, os.SEEK_SET)
        return os.read(fh, size)

    def write(self, path, data, offset, fh):
        if self.mode == "slow":
            time.sleep(float(self.value))
        if self.mode == "full":
            with self.counting:
                if self.written + len(data) > int(self.value):
                    raise fusepy.FuseOSError(errno.ENOSPC)
                self.written += len(data)
        os.lseek(fh, offset, os.SEEK_SET)
        return os.write(fh, data)

    def fsync(self, path, datasync, fh):
        if self.mode == "slow":
            time.sleep(float(self.value))
        return 0

    def fsyncdir(self, path, datasync, fh):
        return 0

    def flush(self, path, fh):
        return 0

    def release(self, path, fh):
        return os.close(fh)

    def statfs(self, path):
        st = os.statvfs(self.backing)
        return {k: getattr(st, k) for k in ("f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree",
                                            "f_files", "f_flag", "f_frsize", "f_namemax")}


def main():
    backing, mountpoint, mode, value = sys.argv[1:5]
    if mode not in ("slow", "stalled", "full"):
        sys.exit("testfs: no mode %r" % mode)
    # allow_other: the tests act as other users too; default_permissions: the kernel checks
    # modes, owners and the sticky bit as on any folder; hard_remove: a file removed while open
    # goes at once, as on a disk, not renamed to a hidden name until it is closed.
    fusepy.FUSE(TestFs(backing, mode, value), mountpoint, foreground=True, nothreads=False, allow_other=True,
                default_permissions=True, hard_remove=True, fsname="zirvo-testfs")


if __name__ == "__main__":
    main()
