"""Runs a command with a host name and a hosts file of the test's own, in
new UTS, mount and network namespaces, with a name service switch `hosts:`
line and a resolv.conf of the test's own too, so that no lookup leaves the
machine. By default the network namespace has no interface up and the
resolver is asked to use the hosts file only: nothing can answer for the
host name but the hosts file (Wine, for one, otherwise puts an interface's
address in place of a loopback answer). A test can instead have the
loopback interface up, and with it a name server inside the namespace that
reads every query and never answers."""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading

from localip_run import TIMEOUT

# The command gets a temporary folder of its own, as an empty file system
# that lasts as long as the namespaces: a Wine program then starts a Wine
# server of its own inside (a server outside, found through the shared
# temporary folder, would answer for the network outside).
SETUP = """
set -e
hostname "$1"
mount --bind "$2" /etc/hosts
mount --bind "$3" /etc/nsswitch.conf
mount --bind "$4" /etc/resolv.conf
mount -t tmpfs -o mode=700 tmpfs "$5"
export TMPDIR="$5" WINE_LINGER=0
shift 5
exec "$@"
"""

# The resolver's configuration when a test gives none: no name server.
NO_NAME_SERVER = "options timeout:1 attempts:1\n"


def why_missing():
    """Why the namespaces cannot be had here, or None when they can."""
    for tool in ("unshare", "hostname", "mount", "ip"):
        if not shutil.which(tool):
            return tool + " is not installed"
    for path in ("/etc/hosts", "/etc/nsswitch.conf", "/etc/resolv.conf"):
        if not os.path.isfile(path):
            return path + " is missing"
    try:
        done = subprocess.run(["unshare", "--uts", "--mount", "--net", "true"],
                              capture_output=True, timeout=TIMEOUT)
    except OSError as error:
        return "unshare cannot run: %s" % error
    if done.returncode != 0:
        return "no UTS, mount and network namespaces here (root or user namespaces " \
               "needed): " + done.stderr.decode(errors="replace").strip()
    return None


def prefix(folder, host_name, hosts, nsswitch_hosts="files", resolv_conf=NO_NAME_SERVER):
    """The command that runs what follows it as host_name, with hosts as
    the whole hosts file, the name service switch's hosts: line
    nsswitch_hosts and resolv_conf as the whole resolv.conf; their files
    are written into folder, which must last as long as the command is
    used."""
    hosts_file = os.path.join(folder, "hosts")
    nsswitch_file = os.path.join(folder, "nsswitch.conf")
    resolv_file = os.path.join(folder, "resolv.conf")
    temporary = os.path.join(folder, "tmp")
    os.mkdir(temporary)
    for name, text in ((hosts_file, hosts), (resolv_file, resolv_conf),
                       (nsswitch_file, "hosts: %s\n" % nsswitch_hosts)):
        with open(name, "w") as file:
            file.write(text)
    return ["unshare", "--uts", "--mount", "--net", "sh", "-c", SETUP, "sh",
            host_name, hosts_file, nsswitch_file, resolv_file, temporary]


def run_as(host_name, hosts, command, nsswitch_hosts="files", resolv_conf=NO_NAME_SERVER,
           loopback=False, silent_name_server=None, **options):
    """Runs command in the namespaces of prefix(). With loopback, the
    loopback interface is up, with 127.0.0.2 beside 127.0.0.1, so that the
    resolver sees an IPv4 address as on a machine with a network. With
    silent_name_server, a file name, the loopback interface is up too and
    a name server on 127.0.0.1:53 inside the namespace reads every query
    and never answers; the number of queries it read is in that file when
    the command has ended."""
    with tempfile.TemporaryDirectory() as folder:
        if loopback or silent_name_server:
            command = [sys.executable, os.path.abspath(__file__),
                       silent_name_server or "-", *command]
        options.setdefault("input", b"")
        options.setdefault("capture_output", True)
        return subprocess.run(
            prefix(folder, host_name, hosts, nsswitch_hosts, resolv_conf) + list(command),
            timeout=TIMEOUT, **options)


def bring_loopback_up():
    """Sets this network namespace's loopback interface up, with 127.0.0.2
    as a second address."""
    for command in (["ip", "link", "set", "lo", "up"],
                    ["ip", "address", "add", "127.0.0.2/8", "dev", "lo", "label", "lo:1"]):
        subprocess.run(command, check=True, timeout=TIMEOUT)


def run_inside(count_file, command):
    """Inside the namespaces: brings the loopback interface up and runs
    command, with a name server on 127.0.0.1:53 that reads every query and
    answers none unless count_file is "-"; then writes how many queries it
    read to count_file. Exits with the command's status."""
    bring_loopback_up()
    if count_file == "-":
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
