"""Runs with a host name and a hosts file of the test's own, set up in new
UTS and mount namespaces; the resolver is asked to use the hosts file only,
so no lookup leaves the machine."""

import os
import subprocess
import tempfile
import unittest

from localip_run import (COMMAND, NO_ADDRESS, PROMPT, TIMEOUT, lines, main,
                         unix_only)

SETUP = """
set -e
hostname "$1"
mount --bind "$2" /etc/hosts
mount --bind "$3" /etc/nsswitch.conf
shift 3
exec "$@"
"""


def namespaces_missing():
    """Why the namespaces cannot be had here, or None when they can."""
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


MISSING = namespaces_missing()


@unittest.skipIf(MISSING, MISSING)
@unix_only("its lookup of the local host name ignores the hosts file")
class OwnHostsFile(unittest.TestCase):
    def run_as(self, host_name, hosts):
        with tempfile.TemporaryDirectory() as folder:
            hosts_file = os.path.join(folder, "hosts")
            nsswitch_file = os.path.join(folder, "nsswitch.conf")
            with open(hosts_file, "w") as file:
                file.write(hosts)
            with open(nsswitch_file, "w") as file:
                file.write("hosts: files\n")
            done = subprocess.run(
                ["unshare", "--uts", "--mount", "sh", "-c", SETUP, "sh",
                 host_name, hosts_file, nsswitch_file, *COMMAND],
                input=b"", capture_output=True, timeout=TIMEOUT)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stderr, b"")
        return lines(done.stdout)

    def test_first_of_two_addresses(self):
        got = self.run_as("PC1", "127.0.0.1 localhost\n"
                                 "10.0.0.200 PC1\n"
                                 "10.0.0.7 PC1\n")
        self.assertEqual(got[5], b"gethostname: 0 (host name: PC1)")
        self.assertEqual(got[7], b"in_addr: C800000A")
        self.assertEqual(got[8], b"inet_ntoa(in_addr): 10.0.0.200")

    def test_address_ending_in_zero(self):
        got = self.run_as("PC1", "10.1.2.0 PC1\n")
        self.assertEqual(got[7:9], [b"in_addr: 2010A",
                                    b"inet_ntoa(in_addr): 10.1.2.0"])

    def test_unknown_host(self):
        got = self.run_as("no-such-host-anywhere", "127.0.0.1 localhost\n")
        self.assertEqual(got[5:], [
            b"gethostname: 0 (host name: no-such-host-anywhere)",
            b"gethostbyname: 00000000", NO_ADDRESS, b"", PROMPT])


if __name__ == "__main__":
    main()
