"""Runs with a host name, a hosts file, a name service switch and a
resolver configuration of the test's own: where the address comes from."""

import os
import shutil
import tempfile
import unittest

import namespaces
from localip_run import COMMAND, NO_ADDRESS, PROMPT, lines, main

MISSING = namespaces.why_missing()
# The README's check of what the resolver finds for this host's name.
GETENT = ["sh", "-c", 'getent ahostsv4 "$(hostname)"']


@unittest.skipIf(MISSING, MISSING)
class OwnHostsFile(unittest.TestCase):
    def run_as(self, host_name, hosts, **options):
        done = namespaces.run_as(host_name, hosts, COMMAND, **options)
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

    # (what the case shows, hosts file, name service switch's hosts: line,
    #  the in_addr and result lines, or None for no address)
    ADDRESS_CASES = [
        ("a Debian-style hosts file gives its 127.0.1.1 entry",
         "127.0.0.1 localhost\n127.0.1.1 pc1.example.org pc1\n", "files",
         (b"in_addr: 101007F", b"inet_ntoa(in_addr): 127.0.1.1")),
        ("a name with only the IPv6 loopback entry: the C library gives IPv4's",
         "127.0.0.1 localhost\n::1 pc1\n", "files",
         (b"in_addr: 100007F", b"inet_ntoa(in_addr): 127.0.0.1")),
        ("the hosts file is not asked when the switch does not name it",
         "127.0.0.1 localhost\n10.0.0.200 pc1\n", "dns", None),
        ("a name in neither the hosts file nor DNS",
         "127.0.0.1 localhost\n", "files", None),
    ]

    def test_where_the_address_comes_from(self):
        for what, hosts, switch, expected in self.ADDRESS_CASES:
            with self.subTest(what):
                got = self.run_as("pc1", hosts, nsswitch_hosts=switch)
                self.assertEqual(got[5], b"gethostname: 0 (host name: pc1)")
                if expected is None:
                    self.assertEqual(got[6:], [b"gethostbyname: 00000000",
                                               NO_ADDRESS, b"", PROMPT])
                else:
                    self.assertNotEqual(got[6], b"gethostbyname: 00000000")
                    self.assertEqual(tuple(got[7:9]), expected)

    @unittest.skipUnless(shutil.which("getent"), "getent is not installed")
    def test_getent_finds_what_localip_shows(self):
        # getent ahostsv4 lists the address that localip shows, and finds
        # nothing where it shows none. It asks only for the kinds of
        # address that the machine has, so the loopback interface is up
        # here with an address beside 127.0.0.1.
        for what, hosts, switch, expected in self.ADDRESS_CASES:
            with self.subTest(what):
                done = namespaces.run_as("pc1", hosts, GETENT, nsswitch_hosts=switch,
                                         loopback=True)
                listed = [line.split()[0] for line in done.stdout.splitlines()]
                if expected is None:
                    self.assertEqual((done.returncode, listed), (2, []))
                else:
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.assertEqual(listed[0], expected[1].split(b": ")[1])

    def test_name_server_that_never_answers(self):
        # The name is not in the hosts file, so the resolver asks the name
        # server, waits out its time-out (one second, one try) and gives up.
        with tempfile.TemporaryDirectory() as folder:
            count_file = os.path.join(folder, "queries")
            got = self.run_as("pc1", "127.0.0.1 localhost\n", nsswitch_hosts="files dns",
                              resolv_conf="nameserver 127.0.0.1\n"
                                          "options timeout:1 attempts:1\n",
                              silent_name_server=count_file)
            with open(count_file) as file:
                queries = int(file.read())
        self.assertGreater(queries, 0, "the name server was never asked")
        self.assertEqual(got[5:], [b"gethostname: 0 (host name: pc1)",
                                   b"gethostbyname: 00000000", NO_ADDRESS, b"", PROMPT])


if __name__ == "__main__":
    main()
