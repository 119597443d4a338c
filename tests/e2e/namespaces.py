"""Runs a command with a host name and a hosts file of the test's own, in
new UTS, mount and network namespaces, with the resolver asked to use the
hosts file only, so that no lookup leaves the machine. The network
namespace has no interface up: nothing can answer for the host name but
the hosts file (Wine, for one, otherwise puts an interface's address in
place of a loopback answer)."""

import os
import shutil
import subprocess
import tempfile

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
mount -t tmpfs -o mode=700 tmpfs "$4"
export TMPDIR="$4" WINE_LINGER=0
shift 4
exec "$@"
"""


def why_missing():
    """Why the namespaces cannot be had here, or None when they can."""
    for tool in ("unshare", "hostname", "mount"):
        if not shutil.which(tool):
            return tool + " is not installed"
    for path in ("/etc/hosts", "/etc/nsswitch.conf"):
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


def run_as(host_name, hosts, command, **options):
    """Runs command as host_name, with hosts as the whole hosts file."""
    with tempfile.TemporaryDirectory() as folder:
        hosts_file = os.path.join(folder, "hosts")
        nsswitch_file = os.path.join(folder, "nsswitch.conf")
        temporary = os.path.join(folder, "tmp")
        os.mkdir(temporary)
        with open(hosts_file, "w") as file:
            file.write(hosts)
        with open(nsswitch_file, "w") as file:
            file.write("hosts: files\n")
        options.setdefault("input", b"")
        options.setdefault("capture_output", True)
        return subprocess.run(
            ["unshare", "--uts", "--mount", "--net", "sh", "-c", SETUP, "sh",
             host_name, hosts_file, nsswitch_file, temporary, *command],
            timeout=TIMEOUT, **options)
