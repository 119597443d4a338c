"""Runs with a host name, a hosts file, a name service switch and a
resolver configuration of the test's own: where the address comes from."""

import os
import tempfile
import unittest

import namespaces
from localip_run import C_LIBRARY, COMMAND, NO_ADDRESS, PROMPT, WINDOWS, lines, main, missing_tools

MISSING = namespaces.why_missing()
# What the resolver finds for this host's name: the README's check, which
# lists every address of the name, IPv6 ones too; and getent's, which
# lists IPv4 addresses only, and only on a machine with an IPv4 address
# besides the loopback's.
HOSTNAME_I = ["hostname", "-i"]
GETENT = ["sh", "-c", 'getent ahostsv4 "$(hostname)"']
# The networks a command runs in, made inside the namespaces before it: the
# loopback alone, as on a machine with no network; or with a network card
# too, at 192.0.2.2, the far end of a virtual cable.
LOOPBACK_ONLY = "ip link set lo up"
NETWORK_CARD = LOOPBACK_ONLY + """
ip link add eth0 type veth peer name eth1
ip address add 192.0.2.2/24 dev eth0
ip link set eth0 up
ip link set eth1 up"""
CARD_ADDRESS = (b"in_addr: 20200C0", b"inet_ntoa(in_addr): 192.0.2.2")
# The in_addr and result lines of the addresses that the hosts files give.
LOOPBACK = (b"in_addr: 100007F", b"inet_ntoa(in_addr): 127.0.0.1")
LOOPBACK_ONE = (b"in_addr: 101007F", b"inet_ntoa(in_addr): 127.0.1.1")
HOSTS_ENTRY = (b"in_addr: C800000A", b"inet_ntoa(in_addr): 10.0.0.200")
ENDS_IN_ZERO = (b"in_addr: 2010A", b"inet_ntoa(in_addr): 10.1.2.0")


def in_network(network, command):
    """command, run once network is made."""
    return ["sh", "-c", 'set -e\n%s\nexec "$@"' % network, "sh", *command]


@unittest.skipIf(MISSING, MISSING)
class OwnHostsFile(unittest.TestCase):
    def run_as(self, host_name, hosts, **options):
        done = namespaces.run_as(host_name, hosts, COMMAND, **options)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stderr, b"")
        return lines(done.stdout)

    # (what the case shows, host name, hosts file, name service switch's
    #  hosts: line, then for each C library the in_addr and result lines,
    #  or None for no address): glibc follows the switch, musl has none and
    #  reads the hosts file, then asks the name servers; the Windows
    #  program, with no network card under Wine, gets glibc's answer.
    LIBRARIES = ("glibc", "musl", "windows")
    ADDRESS_CASES = [
        ("the first of two addresses", "PC1",
         "127.0.0.1 localhost\n10.0.0.200 PC1\n10.0.0.7 PC1\n", "files",
         HOSTS_ENTRY, HOSTS_ENTRY, HOSTS_ENTRY),
        ("an address ending in zero", "pc1", "10.1.2.0 pc1\n", "files",
         ENDS_IN_ZERO, ENDS_IN_ZERO, ENDS_IN_ZERO),
        ("a Debian-style hosts file gives its 127.0.1.1 entry", "pc1",
         "127.0.0.1 localhost\n127.0.1.1 pc1.example.org pc1\n", "files",
         LOOPBACK_ONE, LOOPBACK_ONE, LOOPBACK_ONE),
        ("a name with only the IPv6 loopback entry: glibc gives IPv4's loopback", "pc1",
         "127.0.0.1 localhost\n::1 pc1\n", "files", LOOPBACK, None, LOOPBACK),
        ("the switch does not name the hosts file: glibc does not read it", "pc1",
         "127.0.0.1 localhost\n10.0.0.200 pc1\n", "dns", None, HOSTS_ENTRY, None),
        ("a name in neither the hosts file nor DNS", "no-such-host-anywhere",
         "127.0.0.1 localhost\n", "files", None, None, None),
        ("the host name in capitals, the hosts file's entry not: glibc finds it", "PC1",
         "127.0.0.1 localhost\n10.0.0.200 pc1\n", "files", HOSTS_ENTRY, None, HOSTS_ENTRY),
    ]
    # Wine's lookup does not keep the hosts file's order: under Wine, the
    # first of two addresses may be either.
    WINE_ALSO = {"the first of two addresses": (b"in_addr: 700000A", b"inet_ntoa(in_addr): 10.0.0.7")}

    @classmethod
    def expected(cls, case, library=C_LIBRARY):
        """The case's expected lines for the C library."""
        return case[4 + cls.LIBRARIES.index(library)]

    def test_where_the_address_comes_from(self):
        for case in self.ADDRESS_CASES:
            what, host_name, hosts, switch = case[:4]
            expected = self.expected(case)
            with self.subTest(what):
                got = self.run_as(host_name, hosts, nsswitch_hosts=switch)
                self.assertEqual(got[5], b"gethostname: 0 (host name: %s)" % host_name.encode())
                if expected is None:
                    self.assertEqual(got[6:], [b"gethostbyname: 00000000",
                                               NO_ADDRESS, b"", PROMPT])
                else:
                    self.assertNotEqual(got[6], b"gethostbyname: 00000000")
                    allowed = [expected]
                    if WINDOWS and what in self.WINE_ALSO:
                        allowed.append(self.WINE_ALSO[what])
                    self.assertIn(tuple(got[7:9]), allowed)
                    self.assertEqual(got[9:], [b"", PROMPT])

    @unittest.skipIf(missing_tools("getent"), missing_tools("getent"))
    def test_getent_finds_what_localip_shows(self):
        # getent ahostsv4 lists the address that the glibc program shows,
        # and finds nothing where it shows none: both ask the system's C
        # library (the static musl program answers by its own column). It
        # asks only for the kinds of address that the machine has, so the
        # loopback interface is up here with an address beside 127.0.0.1.
        for case in self.ADDRESS_CASES:
            what, host_name, hosts, switch = case[:4]
            expected = self.expected(case, "glibc")
            with self.subTest(what):
                done = namespaces.run_as(host_name, hosts, GETENT, nsswitch_hosts=switch,
                                         loopback=True)
                listed = [line.split()[0] for line in done.stdout.splitlines()]
                if expected is None:
                    self.assertEqual((done.returncode, listed), (2, []))
                else:
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.assertEqual(listed[0], expected[1].split(b": ")[1])

    @unittest.skipIf(missing_tools("ip"), missing_tools("ip"))
    def test_hostname_i_finds_what_localip_shows(self):
        """hostname -i lists the address that the glibc program shows, an entry ::1
        standing for 127.0.0.1, and no IPv4 address where localip shows
        none: with the loopback alone too, where getent ahostsv4 finds
        nothing even for the hosts file's own line."""
        for case in self.ADDRESS_CASES:
            what, host_name, hosts, switch = case[:4]
            expected = self.expected(case, "glibc")
            with self.subTest(what):
                done = namespaces.run_as(host_name, hosts, in_network(LOOPBACK_ONLY, HOSTNAME_I),
                                         nsswitch_hosts=switch)
                listed = [b"127.0.0.1" if address == b"::1" else address
                          for address in done.stdout.split()]
                ipv4 = [address for address in listed if b":" not in address]
                if expected is None:
                    self.assertEqual(ipv4, [])
                else:
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.assertIn(expected[1].split(b": ")[1], ipv4)
                getent = namespaces.run_as(host_name, hosts, in_network(LOOPBACK_ONLY, GETENT),
                                           nsswitch_hosts=switch)
                self.assertEqual((getent.returncode, getent.stdout), (2, b""))

    @unittest.skipIf(missing_tools("ip"), missing_tools("ip"))
    def test_own_name_with_a_network_card(self):
        """With a network card, the name that the hosts file gives a
        loopback address, or none: the C library answers from the hosts
        file, Windows from its adapters, with the card's address."""
        cases = [
            ("Debian's 127.0.1.1 line", "127.0.0.1 localhost\n127.0.1.1 pc1\n", LOOPBACK_ONE),
            ("the loopback's own line", "127.0.0.1 localhost pc1\n", LOOPBACK),
            ("no line for the name", "127.0.0.1 localhost\n", None),
        ]
        for what, hosts, expected in cases:
            with self.subTest(what):
                done = namespaces.run_as("pc1", hosts, in_network(NETWORK_CARD, COMMAND))
                self.assertEqual(done.returncode, 0, done.stderr)
                got = lines(done.stdout)
                if WINDOWS:
                    self.assertEqual(tuple(got[7:9]), CARD_ADDRESS)
                elif expected is None:
                    self.assertEqual(got[6:], [b"gethostbyname: 00000000",
                                               NO_ADDRESS, b"", PROMPT])
                else:
                    self.assertEqual(tuple(got[7:9]), expected)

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
