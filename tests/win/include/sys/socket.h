// Windows cross build of the tests: no sockets in folders (socket fails, see posix_compat.h).
#pragma once
#define AF_UNIX 1
#define SOCK_STREAM 1
struct sockaddr {
    unsigned short sa_family;
};
typedef int socklen_t;
int socket(int domain, int type, int protocol);
int bind(int sock, const struct sockaddr *address, socklen_t size);
