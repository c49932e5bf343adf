"""A small reader of Linux inotify events on one folder, through ctypes (the
standard library has none), so a test can act the moment a file appears."""
import ctypes
import ctypes.util
import os
import select
import struct

IN_CREATE = 0x00000100
IN_MOVED_TO = 0x00000080
IN_CLOSE_WRITE = 0x00000008

_libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
_header = struct.Struct("iIII")


class FolderWatch:
    def __init__(self, folder, mask=IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE):
        self.fd = _libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self.fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        if _libc.inotify_add_watch(self.fd, os.fsencode(folder), mask) < 0:
            os.close(self.fd)
            raise OSError(ctypes.get_errno(), f"inotify_add_watch {folder}")

    def events(self, timeout):
        """The (mask, name) events that arrive within `timeout` seconds (at least one, or none)."""
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return []
        data = os.read(self.fd, 65536)
        found, offset = [], 0
        while offset + _header.size <= len(data):
            _, mask, _, length = _header.unpack_from(data, offset)
            name = data[offset + _header.size: offset + _header.size + length].rstrip(b"\0").decode(errors="replace")
            found.append((mask, name))
            offset += _header.size + length
        return found

    def close(self):
        os.close(self.fd)
