#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A folder whose file system a test controls: a passthrough to BACKING, mounted at MOUNT by FUSE.

    slowfs.py BACKING MOUNT CONTROL [--write-delay SECONDS]

Under MOUNT:
  slow/   every write takes --write-delay seconds (4 unless told), as a slow network disk's;
  held/   opening a file and writing one wait for as long as CONTROL/hold exists, as a file
          system that does not answer;
  full/   every write fails with "No space left on device";
  anything else is passed through as it is.
Each operation on a file is logged to CONTROL/events as "<operation> <path>" lines, writes as
"write-begin" and "write-end", so that a test can see what reached the file system and when.
Exits when unmounted.
"""
import errno
import os
import sys
import threading
import time

import fusepy


class SlowFs(fusepy.Operations):
    def __init__(self, backing, control, write_delay):
        self.backing = backing
        self.control = control
        self.write_delay = write_delay
        self.log_lock = threading.Lock()

    # What happens to a path, by its first folder.
    def area(self, path):
        parts = path.lstrip('/').split('/', 1)
        return parts[0] if len(parts) > 1 else ''

    def real(self, path):
        return os.path.join(self.backing, path.lstrip('/'))

    def log(self, what, path):
        with self.log_lock:
            with open(os.path.join(self.control, 'events'), 'a') as f:
                f.write('%s %s\n' % (what, path))

    def hold(self):
        while os.path.exists(os.path.join(self.control, 'hold')):
            time.sleep(0.02)

    def __call__(self, op, path, *args):
        try:
            return super().__call__(op, path, *args)
        except OSError as e:
            raise fusepy.FuseOSError(e.errno or errno.EIO)

    def access(self, path, mode):
        if not os.access(self.real(path), mode):
            raise fusepy.FuseOSError(errno.EACCES)

    def getattr(self, path, fh=None):
        st = os.fstat(fh) if fh is not None else os.lstat(self.real(path))
        return {k: getattr(st, k) for k in ('st_atime', 'st_ctime', 'st_gid', 'st_mode', 'st_mtime',
                                            'st_nlink', 'st_size', 'st_uid')}

    def readdir(self, path, fh):
        return ['.', '..'] + os.listdir(self.real(path))

    def readlink(self, path):
        return os.readlink(self.real(path))

    def mkdir(self, path, mode):
        os.mkdir(self.real(path), mode)

    def rmdir(self, path):
        os.rmdir(self.real(path))

    def unlink(self, path):
        self.log('unlink', path)
        os.unlink(self.real(path))

    def symlink(self, target, source):
        os.symlink(source, self.real(target))

    def rename(self, old, new):
        self.log('rename', old + ' ' + new)
        os.rename(self.real(old), self.real(new))

    def link(self, target, source):
        os.link(self.real(source), self.real(target))

    def chmod(self, path, mode):
        os.chmod(self.real(path), mode)

    def chown(self, path, uid, gid):
        os.chown(self.real(path), uid, gid)

    def truncate(self, path, length, fh=None):
        with open(self.real(path), 'r+') as f:
            f.truncate(length)

    def utimens(self, path, times=None):
        os.utime(self.real(path), times)

    def statfs(self, path):
        st = os.statvfs(self.real(path))
        return {k: getattr(st, k) for k in ('f_bavail', 'f_bfree', 'f_blocks', 'f_bsize', 'f_favail',
                                            'f_ffree', 'f_files', 'f_flag', 'f_frsize', 'f_namemax')}

    def open(self, path, flags):
        self.log('open', path)
        if self.area(path) == 'held':
            self.hold()
        return os.open(self.real(path), flags)

    def create(self, path, mode, fi=None):
        self.log('create', path)
        return os.open(self.real(path), os.O_WRONLY | os.O_CREAT | os.O_EXCL, mode)

    def read(self, path, length, offset, fh):
        os.lseek(fh, offset, os.SEEK_SET)
        return os.read(fh, length)

    def write(self, path, data, offset, fh):
        self.log('write-begin', path)
        area = self.area(path)
        if area == 'full':
            self.log('write-end', path)
            raise fusepy.FuseOSError(errno.ENOSPC)
        if area == 'slow':
            time.sleep(self.write_delay)
        elif area == 'held':
            self.hold()
        os.lseek(fh, offset, os.SEEK_SET)
        n = os.write(fh, data)
        self.log('write-end', path)
        return n

    def flush(self, path, fh):
        return 0

    def release(self, path, fh):
        os.close(fh)
        return 0

    def fsync(self, path, datasync, fh):
        os.fsync(fh)
        return 0

    def fsyncdir(self, path, datasync, fh):
        return 0


def main():
    args = sys.argv[1:]
    delay = 4.0
    if '--write-delay' in args:
        i = args.index('--write-delay')
        delay = float(args[i + 1])
        del args[i:i + 2]
    if len(args) != 3:
        sys.exit('usage: slowfs.py BACKING MOUNT CONTROL [--write-delay SECONDS]')
    backing, mount, control = args
    for area in ('slow', 'held', 'full'):
        os.makedirs(os.path.join(backing, area), exist_ok=True)
    # No caching in the kernel: every open, read and write reaches this program.
    fusepy.FUSE(SlowFs(backing, control, delay), mount, foreground=True, nothreads=False,
                direct_io=True, attr_timeout=0, entry_timeout=0, negative_timeout=0)


if __name__ == '__main__':
    main()
