/*
 * The near-floor for localip's job: the same five sockets calls and the
 * same lines, in plain C with stdio. On POSIX the start-up and release
 * calls are stand-ins that take the versions that localip's take, and
 * fill in nothing.
 */
#include <arpa/inet.h>
#include <netdb.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

/* localip's rule: version 1.1 or any later one; 10092 refuses it. */
static int WSAStartup(unsigned short version, void* data)
{
    const int major = version & 0xFF;
    const int minor = version >> 8;
    (void)data;
    return major < 1 || (major == 1 && minor < 1) ? 10092 : 0;
}

static int WSACleanup(void) { return 0; }

int main(void)
{
    char data[400];
    int startup;

    printf(
        "An example program get the IP address of this computer. "
        "Used wsock32.dll.\r\n\r\nCalled function: returned result\r\n\r\n");
    startup = WSAStartup(0x0101, data);
    printf("WSAStartup: %d\r\n", startup);
    if (startup != 0) {
        printf("No. IP Address\r\n");
    } else {
        char name[256] = {0};
        const int code = gethostname(name, sizeof name);
        const struct hostent* entry;
        name[sizeof name - 1] = '\0';
        printf("gethostname: %d (host name: %s)\r\n", code, name);
        entry = gethostbyname(name);
        printf("gethostbyname: %08lX\r\n", (unsigned long)entry);
        if (entry == NULL || entry->h_addr_list[0] == NULL) {
            printf("No. IP Address\r\n");
        } else {
            const unsigned char* b = (const unsigned char*)entry->h_addr_list[0];
            struct in_addr address;
            memcpy(&address, b, sizeof address);
            printf("in_addr: %lX\r\n", (unsigned long)b[0] | (unsigned long)b[1] << 8 |
                                           (unsigned long)b[2] << 16 |
                                           (unsigned long)b[3] << 24);
            printf("inet_ntoa(in_addr): %s\r\n", inet_ntoa(address));
        }
    }
    WSACleanup();
    printf("\r\nPress enter to exit\r\n");
    fflush(stdout);
    getchar();
    return 0;
}
