"""Runs a command with a host name and a hosts file of the test's own, in
new UTS, mount and network namespaces, with a name service switch `hosts:`
line and a resolv.conf of the test's own too, so that no lookup leaves the
machine. By default the network namespace has no interface up and the
resolver is asked to use the hosts file only: nothing can answer for the
host name but the hosts file (Wine, for one, otherwise puts an interface's
address in place of a loopback answer). A test can instead have the
loopback interface up, and with it a name server inside the namespace that
reads every query and never answers. And a command can run chrooted into
a bare root, as in a container that holds nothing but the program: the
root has the test's etc/hosts and etc/nsswitch.conf, its resolv.conf or
none, and besides the program only what a dynamic program needs to load,
the system's /usr, and /proc.

Run as root, unshare makes the namespaces itself; as any other user, from a
user namespace in which the user is root (unshare --map-root-user), where
the system lets users make them.

A test module whose runs look the machine's own name up runs, when that
name is not in /etc/hosts, as a whole in such namespaces with a host name
and hosts file of its own (run_module_as_own_host, from conftest.py), so
that no lookup leaves the machine and none is skipped for it."""

import os
import socket
import subprocess
import sys
import tempfile
import threading

from localip_run import OWN_HOST_NAME, OWN_HOSTS, TIMEOUT, lacking, missing_tools

# A Wine program gets a Wine server of its own inside (tools/lib/wine-run),
# as a server outside would answer for the network outside.
SETUP = """
set -e
hostname "$1"
mount --bind "$2" /etc/hosts
mount --bind "$3" /etc/nsswitch.conf
mount --bind "$4" /etc/resolv.conf
export LOCALIP_OWN_WINESERVER=1 WINE_LINGER=0
shift 4
exec "$@"
"""

# The resolver's configuration when a test gives none: no name server.
NO_NAME_SERVER = "options timeout:1 attempts:1\n"

# Inside the namespaces: makes a bare root on a tmpfs of this mount
# namespace, which ends with it, at $1, and runs the rest chrooted there.
# The root holds /etc/hosts and /etc/nsswitch.conf (the test's, mounted
# in place by SETUP), /etc/resolv.conf only when $2 is "yes", the program
# file $3 at its own path (in /usr already for an installed one), and the
# system's /usr with the links to it from
# / (/lib, /lib64, /bin...), or those folders themselves where they are
# no links, so that a dynamic program, or an emulator, finds what it
# loads; and /proc, which the sanitizers read.
BARE_ROOT = """
set -e
# (chroot is in /usr/sbin, which a normal user's PATH may lack.)
PATH=$PATH:/usr/sbin:/sbin
root=$1 resolv_conf=$2 program=$3
shift 3
mkdir "$root"
mount -t tmpfs tmpfs "$root"
mkdir "$root/etc" "$root/usr"
cp /etc/hosts /etc/nsswitch.conf "$root/etc/"
if [ "$resolv_conf" = yes ]; then cp /etc/resolv.conf "$root/etc/"; fi
mount --rbind /usr "$root/usr"
for folder in /bin /sbin /lib /lib32 /lib64 /libx32; do
    if [ -L "$folder" ]; then
        cp -P "$folder" "$root$folder"
    elif [ -d "$folder" ]; then
        mkdir "$root$folder"
        mount --rbind "$folder" "$root$folder"
    fi
done
mkdir "$root/proc"
mount --rbind /proc "$root/proc"
if [ ! -e "$root$program" ]; then
    mkdir -p "$root$(dirname "$program")"
    touch "$root$program"
    mount --bind "$program" "$root$program"
fi
exec chroot "$root" "$@"
"""


# What makes the namespaces, as root; any other user adds --map-root-user.
UNSHARE = ["unshare", "--uts", "--mount", "--net"]
MAP_ROOT_USER = "--map-root-user"
# What unshare says when the root folder is not a mount point (a chroot),
# so that the mount namespace's propagation cannot be made private.
NOT_A_MOUNT_POINT = "cannot change root filesystem propagation"
# What unshare says when the kernel refuses a user namespace: always inside
# a chroot, for root too, and where the system forbids them to users.
REFUSED = "Operation not permitted"
# Set by a caller whose mounts are a mount namespace's own, none shared
# with another (autopkgtest's unshare testbed): where the root folder is
# no mount point, root may then make the namespaces keeping the mounts'
# propagation as it is, as nothing mounted inside can reach outside.
PRIVATE_MOUNTS = "LOCALIP_PRIVATE_MOUNTS"
KEEP_PROPAGATION = ["--propagation", "unchanged"]
# What a run inside the namespaces must be able to do, tried once.
PROBE = """
set -e
hostname localip-probe
mount -t tmpfs tmpfs "$1"
mount --bind /etc/hosts /etc/hosts
ip link set lo up
"""


def _find_way():
    """(the unshare command that makes the namespaces here, None) or
    (None, why none can)."""
    missing = missing_tools("unshare", "hostname", "mount", "ip")
    if missing:
        return None, missing
    for path in ("/etc/hosts", "/etc/nsswitch.conf", "/etc/resolv.conf"):
        if not os.path.isfile(path):
            return None, path + " is missing"
    ways = [UNSHARE + [MAP_ROOT_USER]]
    if os.geteuid() == 0:
        ways.insert(0, UNSHARE)
        if os.environ.get(PRIVATE_MOUNTS) == "1" and not _shared_mounts():
            ways.append(UNSHARE + KEEP_PROPAGATION)
    said = []
    with tempfile.TemporaryDirectory() as folder:
        for way in ways:
            try:
                done = subprocess.run(way + ["sh", "-c", PROBE, "sh", folder],
                                      capture_output=True, timeout=TIMEOUT,
                                      env=dict(os.environ, LC_ALL="C"))
            except OSError as error:
                return None, "unshare cannot run: %s" % error
            if done.returncode == 0:
                return way, None
            said.append(done.stderr.decode(errors="replace").strip())
    said = "; ".join(said)
    if _chrooted():
        why = "in a chroot, where the kernel refuses user namespaces (unshare " \
              "--map-root-user) to every user, root too"
        if os.geteuid() != 0:
            return None, "not root, and " + why + ": " + said
        if NOT_A_MOUNT_POINT in said:
            return None, why + ", and whose root folder is no mount point, so that " \
                         "unshare cannot make a mount namespace of its own: " + said
        return None, why + ", and unshare as root failed too: " + said
    if NOT_A_MOUNT_POINT in said:
        return None, "the root folder is not a mount point, so unshare cannot make a " \
                     "mount namespace of its own: " + said
    if os.geteuid() == 0:
        return None, "no UTS, mount and network namespaces here, though run as " \
                     "root: " + said
    if _read("/proc/sys/kernel/unprivileged_userns_clone") == "0":
        return None, "not root, and kernel.unprivileged_userns_clone is 0, so that the " \
                     "kernel refuses user namespaces to users: " + said
    if REFUSED in said:
        return None, "not root, and the kernel refuses user namespaces to this user " \
                     "(unshare --map-root-user), as it does inside a chroot, or where " \
                     "the system forbids them to users: " + said
    return None, "not root, and no user namespaces for this user (unshare " \
                 "--map-root-user): " + said


def _shared_mounts():
    """Whether a mount that this process sees shares its mounts with
    another (a "shared:" field of /proc/self/mountinfo), or that cannot be
    read."""
    try:
        with open("/proc/self/mountinfo") as mounts:
            return any(field.startswith("shared:") for line in mounts
                       for field in line.split(" - ")[0].split()[6:])
    except OSError:
        return True


def _read(path):
    """The text of a file without its line end, or None."""
    try:
        with open(path) as file:
            return file.read().strip()
    except OSError:
        return None


def _chrooted():
    """Whether this process runs in a chroot: its root folder is not that of
    the first process, or not a mount point; False where neither can be
    seen (a user may not look at the first process's root)."""
    try:
        return not os.path.samestat(os.stat("/"), os.stat("/proc/1/root/"))
    except OSError:
        pass
    try:
        with open("/proc/self/mountinfo") as mounts:
            return "/" not in (line.split()[4] for line in mounts)
    except OSError:
        return False


_WAY = None


def _way():
    global _WAY
    if _WAY is None:
        _WAY = _find_way()
    return _WAY


def why_missing():
    """Why the namespaces cannot be had here, or None when they can."""
    return lacking(_way()[1])


def prefix(folder, host_name, hosts, nsswitch_hosts="files", resolv_conf=NO_NAME_SERVER):
    """The command that runs what follows it as host_name, with hosts as
    the whole hosts file, the name service switch's hosts: line
    nsswitch_hosts and resolv_conf as the whole resolv.conf; their files
    are written into folder, which must last as long as the command is
    used."""
    hosts_file = os.path.join(folder, "hosts")
    nsswitch_file = os.path.join(folder, "nsswitch.conf")
    resolv_file = os.path.join(folder, "resolv.conf")
    for name, text in ((hosts_file, hosts), (resolv_file, resolv_conf),
                       (nsswitch_file, "hosts: %s\n" % nsswitch_hosts)):
        with open(name, "w") as file:
            file.write(text)
    return _way()[0] + ["sh", "-c", SETUP, "sh", host_name, hosts_file, nsswitch_file,
                        resolv_file]


def run_as(host_name, hosts, command, nsswitch_hosts="files", resolv_conf=NO_NAME_SERVER,
           loopback=False, silent_name_server=None, bare_root=None, **options):
    """Runs command in the namespaces of prefix(). With loopback, the
    loopback interface is up, with 127.0.0.2 beside 127.0.0.1, so that the
    resolver sees an IPv4 address as on a machine with a network. With
    silent_name_server, a file name, the loopback interface is up too and
    a name server on 127.0.0.1:53 inside the namespace reads every query
    and never answers; the number of queries it read is in that file when
    the command has ended. With bare_root, the path of the program file
    that command runs, command runs chrooted into a bare root (BARE_ROOT),
    which has no resolv.conf when resolv_conf is None."""
    with tempfile.TemporaryDirectory() as folder:
        if bare_root:
            command = ["sh", "-c", BARE_ROOT, "sh", os.path.join(folder, "root"),
                       "no" if resolv_conf is None else "yes", bare_root, *command]
        if resolv_conf is None:
            resolv_conf = ""
        if loopback or silent_name_server:
            command = [sys.executable, os.path.abspath(__file__),
                       silent_name_server or "-", *command]
        options.setdefault("input", b"")
        options.setdefault("capture_output", True)
        return subprocess.run(
            prefix(folder, host_name, hosts, nsswitch_hosts, resolv_conf) + list(command),
            timeout=TIMEOUT, **options)


def bring_loopback_up(second_address=True):
    """Sets this network namespace's loopback interface up, with 127.0.0.2
    as a second address unless told not to."""
    commands = [["ip", "link", "set", "lo", "up"]]
    if second_address:
        commands.append(["ip", "address", "add", "127.0.0.2/8", "dev", "lo", "label", "lo:1"])
    for command in commands:
        subprocess.run(command, check=True, timeout=TIMEOUT)


def run_module_as_own_host(command):
    """Runs command, a test command, in namespaces of prefix() as host
    OWN_HOST_NAME with the hosts file OWN_HOSTS and no name server, the
    loopback interface up; gives its status. The environment's
    LOCALIP_OWN_HOST tells the command it runs there."""
    environment = dict(os.environ, LOCALIP_OWN_HOST=OWN_HOST_NAME)
    with tempfile.TemporaryDirectory() as folder:
        inside = [sys.executable, os.path.abspath(__file__), "lo"] + list(command)
        return subprocess.run(prefix(folder, OWN_HOST_NAME, OWN_HOSTS) + inside,
                              env=environment).returncode


def run_inside(count_file, command):
    """Inside the namespaces: brings the loopback interface up and runs
    command, with a name server on 127.0.0.1:53 that reads every query and
    answers none unless count_file is "-" (or "lo": the loopback without a
    second address); then writes how many queries it read to count_file.
    Exits with the command's status."""
    bring_loopback_up(count_file != "lo")
    if count_file in ("-", "lo"):
        sys.exit(subprocess.run(command).returncode)
    server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    server.bind(("127.0.0.1", 53))
    queries = []

    def read_queries():
        while True:
            try:
                queries.append(server.recv(4096))
            except OSError:
                return

    threading.Thread(target=read_queries, daemon=True).start()
    status = subprocess.run(command).returncode
    with open(count_file, "w") as file:
        file.write("%d\n" % len(queries))
    sys.exit(status)


if __name__ == "__main__":
    run_inside(sys.argv[1], sys.argv[2:])
