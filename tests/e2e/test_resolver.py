"""Runs with a host name and a hosts file of the test's own."""

import unittest

import namespaces
from localip_run import COMMAND, NO_ADDRESS, PROMPT, lines, main

MISSING = namespaces.why_missing()


@unittest.skipIf(MISSING, MISSING)
class OwnHostsFile(unittest.TestCase):
    def run_as(self, host_name, hosts):
        done = namespaces.run_as(host_name, hosts, COMMAND)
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
