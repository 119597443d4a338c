// The walk from nothing to this computer's IPv4 address through the
// classic sockets calls.
#ifndef LOCALIP_ADDRESS_QUERY_H
#define LOCALIP_ADDRESS_QUERY_H

#include <string>

// Starts the sockets library, looks up this host's name and its first IPv4
// address, and writes a trace line to standard output after each step.
// Sets result to "inet_ntoa(in_addr): " and the dotted address, or to
// "No. IP Address" when there is none. Releases the sockets library on
// every path, also when a trace line cannot be written (IoFailure).
void QueryLocalAddress(std::string& result);

#endif
