// Windows cross build of the tests: see sys/socket.h.
#pragma once
struct sockaddr_un {
    unsigned short sun_family;
    char sun_path[108];
};
