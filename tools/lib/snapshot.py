"""What the machine holds that a command could leave changed, for
tools/check-leftovers: the users and groups, the mounts, /etc, the
installed packages, the temporary folders (/tmp, /var/tmp, /dev/shm), the
home folder's entries (with those of its .config, .local/share and
.cache) and the listening sockets, each as a set or a map that two
snapshots compare by."""

import hashlib
import os
import stat
import subprocess

TEMPORARY = ["/tmp", "/var/tmp", "/dev/shm"]


def Users():
    found = set()
    for path, kind in (("/etc/passwd", "user"), ("/etc/group", "group")):
        with open(path) as file:
            for line in file:
                fields = line.rstrip("\n").split(":")
                if len(fields) > 2:
                    found.add("%s %s (%s)" % (kind, fields[0], fields[2]))
    return found


def Mounts():
    found = set()
    with open("/proc/self/mountinfo") as file:
        for line in file:
            fields = line.split()
            separator = fields.index("-")
            found.add("%s (%s from %s)" % (fields[4], fields[separator + 1], fields[separator + 2]))
    return found


def EtcTree():
    found = {}
    for top, folders, files in os.walk("/etc"):
        for name in folders + files:
            path = os.path.join(top, name)
            try:
                info = os.lstat(path)
            except OSError:
                continue
            what = "%o %d:%d" % (info.st_mode, info.st_uid, info.st_gid)
            if stat.S_ISLNK(info.st_mode):
                what += " -> " + os.readlink(path)
            elif stat.S_ISREG(info.st_mode):
                try:
                    with open(path, "rb") as file:
                        what += " " + hashlib.sha256(file.read()).hexdigest()[:16]
                except OSError:
                    what += " (unreadable)"
            found[path] = what
        folders[:] = [name for name in folders if not os.path.islink(os.path.join(top, name))]
    return found


def Packages():
    try:
        output = subprocess.run(
            ["dpkg-query", "-W", "-f", "${Package}:${Architecture} ${Version} ${db:Status-Abbrev}\n"],
            capture_output=True, text=True).stdout
    except OSError:
        return {}
    found = {}
    for line in output.splitlines():
        fields = line.split()
        if len(fields) >= 3 and fields[2].startswith("ii"):
            found[fields[0]] = fields[1]
    return found


def Entries(folder, depth=1):
    found = set()
    try:
        names = os.listdir(folder)
    except OSError:
        return found
    for name in names:
        found.add(os.path.join(folder, name))
    return found


def HomeEntries():
    home = os.path.expanduser("~")
    found = Entries(home)
    for sub in (".config", ".local/share", ".cache"):
        found |= Entries(os.path.join(home, sub))
    return found


def Temporary():
    found = set()
    for folder in TEMPORARY:
        found |= Entries(folder)
    return found


def Listeners():
    """The listening sockets of this network namespace, by inode."""
    found = {}
    for name, listening in (("tcp", "0A"), ("tcp6", "0A"), ("udp", "07"), ("udp6", "07")):
        try:
            with open("/proc/net/" + name) as file:
                next(file)
                for line in file:
                    fields = line.split()
                    if fields[3] == listening:
                        found[fields[9]] = "%s %s" % (name, fields[1])
        except OSError:
            pass
    try:
        with open("/proc/net/unix") as file:
            next(file)
            for line in file:
                fields = line.split()
                # Flags 00010000: __SO_ACCEPTCON, a listening socket.
                if fields[3] == "00010000" and len(fields) > 7:
                    found[fields[6]] = "unix " + fields[7]
    except OSError:
        pass
    return found


def SocketOwners():
    owners = {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            for fd in os.listdir("/proc/%s/fd" % pid):
                link = os.readlink("/proc/%s/fd/%s" % (pid, fd))
                if link.startswith("socket:["):
                    owners.setdefault(link[8:-1], set()).add(int(pid))
        except OSError:
            continue
    return owners


def Snapshot():
    return {
        "users": Users(), "mounts": Mounts(), "etc": EtcTree(), "packages": Packages(),
        "temporary folders": Temporary(), "home": HomeEntries(), "listeners": Listeners(),
    }


def SetDiff(before, after):
    return ["+ " + item for item in sorted(after - before)] + ["- " + item for item in sorted(before - after)]


def DictDiff(before, after):
    lines = []
    for key in sorted(set(before) | set(after)):
        if key not in before:
            lines.append("+ %s %s" % (key, after[key]))
        elif key not in after:
            lines.append("- %s %s" % (key, before[key]))
        elif before[key] != after[key]:
            lines.append("~ %s %s -> %s" % (key, before[key], after[key]))
    return lines
