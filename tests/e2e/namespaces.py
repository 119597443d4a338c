"""Runs a command with a host name and a hosts file of the test's own, in
new UTS and mount namespaces, with the resolver asked to use the hosts file
only, so that no lookup leaves the machine."""

import os
import shutil
import subprocess
import tempfile

from localip_run import TIMEOUT

SETUP = """
set -e
hostname "$1"
mount --bind "$2" /etc/hosts
mount --bind "$3" /etc/nsswitch.conf
shift 3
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
        done = subprocess.run(["unshare", "--uts", "--mount", "true"],
                              capture_output=True, timeout=TIMEOUT)
    except OSError as error:
        return "unshare cannot run: %s" % error
    if done.returncode != 0:
        return "no UTS and mount namespaces here (root or user namespaces " \
               "needed): " + done.stderr.decode(errors="replace").strip()
    return None


def run_as(host_name, hosts, command, **options):
    """Runs command as host_name, with hosts as the whole hosts file."""
    with tempfile.TemporaryDirectory() as folder:
        hosts_file = os.path.join(folder, "hosts")
        nsswitch_file = os.path.join(folder, "nsswitch.conf")
        with open(hosts_file, "w") as file:
            file.write(hosts)
        with open(nsswitch_file, "w") as file:
            file.write("hosts: files\n")
        options.setdefault("input", b"")
        options.setdefault("capture_output", True)
        return subprocess.run(
            ["unshare", "--uts", "--mount", "sh", "-c", SETUP, "sh",
             host_name, hosts_file, nsswitch_file, *command],
            timeout=TIMEOUT, **options)
